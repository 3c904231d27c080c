// Rolling back in a game played in the test's process on a real window: every step back brings the page's
// state back exactly (variables, entities, text, backlog), reading on again ends where a play without
// rollback ends, skipping keeps only the page it stops at, and a rollback that must not happen leaves the
// game as it was.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Transformable.hpp>

#include <algorithm>
#include <sstream>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/Games.h"
#include "TestSupport.h"
#include "entities/Backlog.h"
#include "entities/Entity.h"
#include "entities/EntityRegistry.h"
#include "entities/Music.h"
#include "entities/Textbox.h"
#include "play/Rollback.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "support/DebugLog.h"
#include "support/NHelper.h"

namespace {

namespace fs = std::filesystem;

// A game of its own: a 320x240 window, a text box whose text shows at once, a backlog.
class RollbackGame {
public:
    RollbackGame(const std::string& script, const std::string& gameSettings = "", const fs::path& music = {})
        : m_cwd((setenv("QUILLANE_MSGBOX", "stderr", 1), m_dir.path())) {
        const fs::path dir = m_dir.path();
        if (!music.empty()) {
            fs::create_directories(dir / "BGM");
            fs::copy_file(music, dir / "BGM" / music.filename());
        }
        qltest::writeFile(
            dir / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Rollback\" "
            "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
            "/><GameSettings sysTextSpeed=\"0\" sysWaitInputIcon=\"blue.png\" " +
                gameSettings + " /></Tessary>\n");
        qltest::writeFile(dir / "Scripts/start.txt",
                          "textbox box 10 10 5 300 100 DejaVuSans.ttf 16\nuseTextbox box\ntextAutoWait on\n"
                          "textbox log 10 120 6 300 100 DejaVuSans.ttf 12\n"
                          "backlogConfig log blue.png 300 120 80\nuseTextbox box\n" +
                              script);
        fs::create_directories(dir / "Images");
        sf::Image blue;
        blue.create(8, 8, sf::Color::Blue);
        blue.saveToFile((dir / "Images/blue.png").string());
        fs::create_directories(dir / "Fonts");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "Fonts/DejaVuSans.ttf");
        CreateRenderWindow(nullptr, 0, 320, 240, L"Rollback test", L"start.txt", L"", L"application", 1);
        frames();
    }
    ~RollbackGame() { DestroyRenderWindow(); }
    RollbackGame(const RollbackGame&) = delete;
    RollbackGame& operator=(const RollbackGame&) = delete;

    static void frames(int n = 3) {
        for (int i = 0; i < n; ++i)
            UpdateRenderWindow();
    }
    // The reader's continue: the story reads on to its next page.
    static void readOn() {
        qle::currentGame().CurParser()->ReadScript(-1);
        // The reading steps of the frames to come (a called script returns, its caller reads on).
        for (int i = 0; i < 4; ++i)
            qle::currentGame().NParser()->stepFrame();
        frames();
    }
    static bool rollback(int pages = 1) {
        const bool done = qle::play::rollbackPages(qle::currentGame(), pages);
        frames();
        return done;
    }
    std::string log() const {
        qle::DebugLog::flush();
        return qltest::readFile(m_dir.path() / "debug.txt");
    }

private:
    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd;
};

// What a reader could tell apart: the game's variables, each entity (kind, place, colour, text) and the
// backlog's length, and where the script stands.
std::string gameState() {
    const qle::NovelState& vars = *qle::currentGame().SysVars();
    std::ostringstream out;
    for (const auto& [name, value] : vars.variables)
        out << qle::NHelper::ws2s(name) << '=' << qle::NHelper::ws2s(value) << '\n';
    std::vector<std::string> entities;
    for (const auto& [layer, list] : vars.entities.layers())
        for (const qle::EntityPtr& e : list) {
            std::ostringstream line;
            line << layer << ' ' << qle::NHelper::ws2s(e->getName()) << " type " << int(e->getNType());
            if (const sf::Transformable* t = qle::getTransformable(e.get()))
                line << " at " << t->getPosition().x << ',' << t->getPosition().y;
            line << " alpha " << int(e->getColour().a);
            if (e->getNType() == qle::NTYPE_TEXTBOX)
                line << " text '"
                     << qle::NHelper::ws2s(
                            static_cast<qle::NTextbox&>(*e).getCurrentTextState().getString().toWideString())
                     << "'";
            entities.push_back(line.str());
        }
    std::sort(entities.begin(), entities.end());
    for (const std::string& e : entities)
        out << e << '\n';
    out << "backlog "
        << (qle::backlogEntity(qle::currentGame()) ? qle::backlogEntity(qle::currentGame())->lines().size()
                                                   : 0)
        << '\n';
    out << "line " << qle::currentGame().MainParser()->readlineno << '\n';
    return out.str();
}

// Pages each changing variables (some made on their page), making or moving a picture, showing its text.
std::string generatedPages(int count) {
    std::string script = "var total = 0\n";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        // After dialogue the first command line starts with ~.
        script += (i > 1 ? "~" : "") + std::string("var total += ") + n + "\nvar v" + std::to_string(i % 7) +
                  " = " + n + "\n";
        if (i % 50 == 0) script += "var made" + n + " = 1\n";
        if (i % 3 == 0) script += "cg pic" + std::to_string(i % 5) + " blue.png " + n + " " + n + " 2\n";
        script += "\"Page " + n + "\n";
    }
    return script + "~wait\n";
}

// The whole state after every step back is the one the page had when it was first read; going back stops at
// the depth; reading on from there ends exactly where the play without rollback ended.
TEST(Rollback, HundredPagesBackAndForwardAgainMatchThePlayWithout) {
    RollbackGame game(generatedPages(120));
    std::vector<std::string> states; // the state at each page, read without rollback
    states.push_back(gameState());
    for (int page = 2; page <= 120; ++page) {
        RollbackGame::readOn();
        states.push_back(gameState());
    }
    ASSERT_NE(states.back().find("text 'Page 120'"), std::string::npos) << states.back();
    const std::string end = states.back();
    for (int back = 1; back <= 100; ++back) {
        ASSERT_TRUE(RollbackGame::rollback()) << "step " << back;
        ASSERT_EQ(gameState(), states[static_cast<size_t>(119 - back)]) << "after " << back << " steps back";
    }
    EXPECT_FALSE(RollbackGame::rollback()) << "the default depth is 100 pages";
    EXPECT_EQ(gameState(), states[19]);
    for (int page = 21; page <= 120; ++page)
        RollbackGame::readOn();
    EXPECT_EQ(gameState(), end);
    // Several pages at once, and more than are kept: back to the oldest.
    ASSERT_TRUE(RollbackGame::rollback(5));
    EXPECT_EQ(gameState(), states[114]);
    ASSERT_TRUE(RollbackGame::rollback(500));
    EXPECT_EQ(gameState(), states[19]);
}

// Skipping keeps only the page it stops at, so its throughput does not pay for a page each; reading by hand
// keeps every page up to the depth.
TEST(Rollback, SkippingKeepsOnlyThePageItStopsAt) {
    RollbackGame game("textProgress 2\n" + generatedPages(200), "rollbackDepth=\"40\"");
    // Paced updates, as a player's frames come: the reading step runs once a frame.
    const auto pacedFrames = [](int n) {
        for (int i = 0; i < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            RollbackGame::frames(1);
        }
    };
    for (int i = 0; i < 200 && !qle::currentGame().MainParser()->isAtEnd(); ++i)
        pacedFrames(1);
    ASSERT_TRUE(qle::currentGame().MainParser()->isAtEnd());
    pacedFrames(3);
    EXPECT_EQ(qle::play::keptPages(qle::currentGame()), 1u);
}

TEST(Rollback, ReadingByHandKeepsTheDepthAndTheLastPages) {
    RollbackGame game(generatedPages(60), "rollbackDepth=\"40\"");
    for (int page = 2; page <= 60; ++page)
        RollbackGame::readOn();
    EXPECT_EQ(qle::play::keptPages(qle::currentGame()), 41u) << "the page shown and 40 before it";
    // A page is a few kilobytes: the backlog's lines are not in it.
    EXPECT_LT(qle::play::keptBytes(qle::currentGame()) / qle::play::keptPages(qle::currentGame()), 8000u);
}

// A rollback that must not happen is refused and the game is left as it was: pages before a command that
// acted outside the game (a file or page opened on the desktop), rollback off, a message box or the
// backlog showing, nothing kept yet.
TEST(Rollback, RefusedRollbacksLeaveTheGameAsItWas) {
    struct Case {
        const char* what;
        std::string settings;
        int pagesRead;
        void (*before)(qle::NovelState&);
        void (*after)(qle::NovelState&);
    };
    const Case cases[] = {
        {"nothing kept before the first page", "", 1, [](qle::NovelState&) {}, [](qle::NovelState&) {}},
        {"rollback off", "rollbackDepth=\"0\"", 3, [](qle::NovelState&) {}, [](qle::NovelState&) {}},
        {"a message box open", "", 3,
         [](qle::NovelState& s) { s.messageBox.kind = qle::MessageBoxKind::dialog; },
         [](qle::NovelState& s) { s.messageBox.close(); }},
        {"the backlog shown", "", 3, [](qle::NovelState& s) { s.backlogShown.set(true, false); },
         [](qle::NovelState& s) { s.backlogShown.set(false, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RollbackGame game(generatedPages(5), c.settings);
        for (int page = 2; page <= c.pagesRead; ++page)
            RollbackGame::readOn();
        qle::NovelState& vars = *qle::currentGame().SysVars();
        c.before(vars);
        const std::string before = gameState();
        EXPECT_FALSE(RollbackGame::rollback());
        EXPECT_EQ(gameState(), before);
        c.after(vars);
    }
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A depth beyond the documented 1000 pages is taken as 1000 with a warning, not silently. A refusal repeated
// (each turn of the wheel asks again) is written once: with rollback off one play wrote it 464 times.
TEST(Rollback, TheDepthIsBoundedAndARepeatedRefusalIsSaidOnce) {
    struct Case {
        const char* settings;
        int32_t depth;
        const char* said; // in debug.txt, once
    };
    const Case cases[] = {
        {"rollbackDepth=\"1000000\"", 1000, "rollbackDepth 1000000 is outside 0 to 1000: 1000 is used"},
        {"rollbackDepth=\"-5\"", 0, "rollbackDepth -5 is outside 0 to 1000: 0 is used"},
        {"rollbackDepth=\"0\"", 0, "not rolled back: rollback is off (rollbackDepth 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        RollbackGame game(generatedPages(3), c.settings);
        EXPECT_EQ(qle::currentGame().SysVars()->rollbackDepth, c.depth);
        for (int turn = 0; turn < 10; ++turn)
            EXPECT_FALSE(RollbackGame::rollback());
        const std::string text = game.log();
        EXPECT_EQ(occurrences(text, c.said), 1u) << text;
        EXPECT_EQ(occurrences(text, "not rolled back"), 1u) << text;
    }
}

// Something done outside the game cannot be taken back: the rollback stops at the page that did it.
TEST(Rollback, StopsAtThePageThatActedOutsideTheGame) {
    RollbackGame game(generatedPages(6));
    RollbackGame::readOn();
    RollbackGame::readOn(); // page 3
    ++qle::currentGame()
          .SysVars()
          ->outsideEffects; // what the open command does once the desktop opened its target
    RollbackGame::frames();
    const std::string page3 = gameState();
    RollbackGame::readOn();
    RollbackGame::readOn(); // page 5
    ASSERT_TRUE(RollbackGame::rollback(10));
    EXPECT_EQ(gameState(), page3);
    EXPECT_FALSE(RollbackGame::rollback());
}

// Pages shown by a called script (as the starter game says each line): the step back stays inside the called
// script at its page, and reading on returns from it to the caller's next line.
TEST(Rollback, PagesInsideACalledScript) {
    RollbackGame game("script start.txt one\nscript start.txt two\nscript start.txt three\nwait\n"
                      "bookmark one\n\"One\n~script_fin\nbookmark two\n\"Two\n~script_fin\n"
                      "bookmark three\n\"Three\n~script_fin\n");
    const auto shown = [] {
        return qle::NHelper::ws2s(
            static_cast<qle::NTextbox&>(*qle::getEntityWithName(qle::currentGame(), L"box", false))
                .getCurrentTextState()
                .getString()
                .toWideString());
    };
    ASSERT_EQ(shown(), "One");
    RollbackGame::readOn();
    const std::string two = gameState();
    RollbackGame::readOn();
    ASSERT_EQ(shown(), "Three");
    ASSERT_TRUE(RollbackGame::rollback());
    EXPECT_EQ(shown(), "Two");
    EXPECT_EQ(gameState(), two);
    EXPECT_EQ(qle::currentGame().NParser()->size(), 2u) << "the called script still shows its page";
    RollbackGame::readOn();
    EXPECT_EQ(shown(), "Three");
}

// Characters declared on a page, the one speaking and the name shown come back with each page stepped back
// to: a page before a declaration has no such character, and reading on declares it again.
TEST(Rollback, SpeakersAndDeclarationsComeBackWithTheirPage) {
    RollbackGame game("character Mina 'Mina'\nMina \"One\n~character Ren 'Ren' colour=#FF0000\nRen \"Two\n"
                      "~\"Three\n~wait\n");
    const auto speaking = [] {
        const qle::NovelState& vars = *qle::currentGame().SysVars();
        const auto name = vars.variables.find(L"backlogName");
        return qle::NHelper::ws2s(vars.characters.speaker + L"/" +
                                  (name == vars.variables.end() ? L"-" : name->second) +
                                  (vars.characters.find(L"Ren") ? L"/Ren declared" : L""));
    };
    EXPECT_EQ(speaking(), "Mina/Mina");
    RollbackGame::readOn();
    EXPECT_EQ(speaking(), "Ren/Ren/Ren declared");
    RollbackGame::readOn();
    EXPECT_EQ(speaking(), "//Ren declared");
    const std::string three = gameState();
    ASSERT_TRUE(RollbackGame::rollback());
    EXPECT_EQ(speaking(), "Ren/Ren/Ren declared");
    ASSERT_TRUE(RollbackGame::rollback());
    EXPECT_EQ(speaking(), "Mina/Mina");
    RollbackGame::readOn();
    RollbackGame::readOn();
    EXPECT_EQ(speaking(), "//Ren declared");
    EXPECT_EQ(gameState(), three);
}

// A menu is made of entities named ~..., which a slot leaves out: a page showing one is not kept (it could
// not be shown again), and a step back from it goes to the page under the menu.
TEST(Rollback, MenuPagesAreNotKept) {
    RollbackGame game("\"One\n\"Two\n~script start.txt menu\n\"Three\n~wait\n"
                      "bookmark menu\ncg ~panel blue.png 0 0 9\nbutton ~back blue.png 10 10 10 jump "
                      "closing\nwait buttonSelect\nbookmark closing\nscript_fin\n");
    RollbackGame::readOn();
    const std::string two = gameState();
    ASSERT_EQ(qle::play::keptPages(qle::currentGame()), 2u);
    RollbackGame::readOn();
    ASSERT_TRUE(qle::getEntityWithName(qle::currentGame(), L"~panel", false)) << "the menu is open";
    EXPECT_EQ(qle::play::keptPages(qle::currentGame()), 2u);
    ASSERT_TRUE(RollbackGame::rollback());
    EXPECT_EQ(gameState(), two);
    EXPECT_FALSE(qle::getEntityWithName(qle::currentGame(), L"~panel", false));
}

// The music of a page comes back where it was when the page was shown, not from the start of the piece.
TEST(Rollback, MusicGoesOnFromWhereThePageHadIt) {
    RollbackGame game("bgm theme.ogg\nwait 800\n\"One\n\"Two\n~wait\n", "",
                      fs::path(QUILLANE_SOURCE_DIR) / "examples/demo/BGM/theme.ogg");
    const auto music = [] {
        const qle::EntityPtr e = qle::getEntityWithName(qle::currentGame(), L"sysBGM", false);
        return e && e->getNType() == qle::NTYPE_BGM ? static_cast<qle::NMusic*>(e.get()) : nullptr;
    };
    for (int i = 0; i < 100 && qle::currentGame().CurParser()->getState() != qle::PARSE_FIN; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RollbackGame::frames(1);
    }
    ASSERT_TRUE(music() && music()->isPlaying());
    const float atOne = music()->playingOffset();
    ASSERT_GT(atOne, 0.7f);
    RollbackGame::readOn();
    ASSERT_TRUE(RollbackGame::rollback());
    ASSERT_TRUE(music() && music()->isPlaying());
    EXPECT_GE(music()->playingOffset(), atOne - 0.1f);
}

} // namespace
