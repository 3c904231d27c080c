// Every page comes back: a game is read page by page on a real window in the test's process, and at each
// page a save and a load show the same screen, on the same line, with the same backlog; one step back shows
// the page before, and reading on from there the same page again. Games whose lines come from a called
// helper are read alongside games that show their lines themselves.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "entities/Backlog.h"
#include "host/Games.h"
#include "play/Rollback.h"
#include "play/SaveSlots.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace {

namespace fs = std::filesystem;

// What the reader sees and where the story stands.
struct Page {
    sf::Image screen;
    std::wstring backlog;
    std::wstring where; // each parser's script and line, bottom to top
};

// The screens of two pages differ in at most this share of their pixels (a glyph's edge, the wait icon's
// blink): a wrong page differs in thousands.
constexpr double kTolerance = 0.002;

size_t differingPixels(const sf::Image& a, const sf::Image& b) {
    if (a.getSize() != b.getSize()) return static_cast<size_t>(-1);
    size_t n = 0;
    const sf::Uint8* p = a.getPixelsPtr();
    const sf::Uint8* q = b.getPixelsPtr();
    const size_t count = size_t{a.getSize().x} * a.getSize().y;
    for (size_t i = 0; i < count; ++i)
        if (p[i * 4] != q[i * 4] || p[i * 4 + 1] != q[i * 4 + 1] || p[i * 4 + 2] != q[i * 4 + 2]) ++n;
    return n;
}

class PagedGame {
public:
    // A small game of the test's script and the helper; with an empty script, the demo game with its text
    // shown at once.
    PagedGame(const std::string& script, const std::string& helper)
        : m_cwd((setenv("QUILLANE_MSGBOX", "stderr", 1), m_dir.path())) {
        const fs::path dir = m_dir.path();
        if (script.empty()) {
            const qltest::ProcessResult made = qltest::runProcess(
                {"/bin/bash", std::string(QUILLANE_SOURCE_DIR) + "/examples/demo/prepare.sh", dir.string()},
                dir, {}, 60000);
            EXPECT_EQ(made.exitCode, 0) << made.err;
            std::string config = qltest::readFile(dir / "Config/Config.xml");
            config = std::regex_replace(config, std::regex("sysTextSpeed=\"[0-9]*\""), "sysTextSpeed=\"0\"");
            qltest::writeFile(dir / "Config/Config.xml", config);
            CreateRenderWindow(nullptr, 0, 800, 600, L"Page property test", L"start.txt", L"", L"application",
                               1);
            frames();
            return;
        }
        qltest::writeFile(
            dir / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Pages\" "
            "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
            "/><GameSettings sysTextSpeed=\"0\" sysWaitInputIcon=\"icon.png\" /></Tessary>\n");
        qltest::writeFile(dir / "Scripts/start.txt", script);
        qltest::writeFile(dir / "Scripts/lib.txt", helper);
        fs::create_directories(dir / "Images");
        const auto picture = [&](const char* name, sf::Color colour, unsigned w, unsigned h) {
            sf::Image image;
            image.create(w, h, colour);
            image.saveToFile((dir / "Images" / name).string());
        };
        picture("icon.png", sf::Color::White, 8, 8);
        picture("day.png", sf::Color(90, 140, 220), 320, 240);
        picture("night.png", sf::Color(20, 20, 60), 320, 240);
        picture("mina.png", sf::Color(220, 120, 120), 60, 120);
        fs::create_directories(dir / "Fonts");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "Fonts/DejaVuSans.ttf");
        CreateRenderWindow(nullptr, 0, 320, 240, L"Page property test", L"start.txt", L"", L"application", 1);
        frames();
    }
    ~PagedGame() { DestroyRenderWindow(); }
    PagedGame(const PagedGame&) = delete;
    PagedGame& operator=(const PagedGame&) = delete;

    // Updates a frame slot apart, so each may draw.
    static void frames(int n = 4) {
        for (int i = 0; i < n; ++i) {
            UpdateRenderWindow();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    static qle::Game& game() { return qle::currentGame(); }
    // The story waits for the reader on a page.
    static bool atPage() {
        const qle::NParser* stack = game().PeekParserStack();
        return stack && stack->size() > 0 && stack->back()->getState() == qle::PARSE_FIN;
    }
    static bool atEnd() {
        const qle::NParser* stack = game().PeekParserStack();
        return !stack || stack->size() == 0 || (stack->size() == 1 && stack->back()->isAtEnd());
    }
    // The reader's continue, as a click gives it.
    static void readOn() {
        game().CurParser()->ReadScript(-1);
        for (int i = 0; i < 4; ++i)
            game().NParser()->stepFrame();
        frames();
    }
    static Page page() {
        Page p;
        p.screen = game().pRenderTexture->getTexture().copyToImage();
        if (const qle::NBacklog* backlog = qle::backlogEntity(game())) p.backlog = backlog->text();
        for (const auto& parser : game().NParser()->m_parserDeque)
            p.where += parser->scriptName + L":" + std::to_wstring(parser->readlineno) + L" ";
        return p;
    }

private:
    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd;
};

void expectSamePage(const Page& expected, const Page& now, const std::string& what) {
    const size_t allowed =
        static_cast<size_t>(kTolerance * expected.screen.getSize().x * expected.screen.getSize().y);
    EXPECT_LE(differingPixels(expected.screen, now.screen), allowed) << what;
    EXPECT_EQ(qle::NHelper::ws2s(now.where), qle::NHelper::ws2s(expected.where)) << what;
    EXPECT_EQ(qle::NHelper::ws2s(now.backlog), qle::NHelper::ws2s(expected.backlog)) << what;
}

// The helper every line of a helper game goes through, as authors write one.
const char* const kSayHelper = "bookmark say _speaker _speech\n"
                               "var backlogName = _speaker\n"
                               "\"{{_speaker}}: {{_speech}}\n"
                               "~script_fin\n";

const char* const kScreen = "textbox box 10 150 5 300 80 DejaVuSans.ttf 16\n"
                            "useTextbox box\n"
                            "textWordWrap box true\n"
                            "textAutoWait on\n"
                            "textbox log 10 10 6 300 120 DejaVuSans.ttf 12\n"
                            "backlogConfig log icon.png 300 10 100\n"
                            "useTextbox box\n";

struct Game {
    const char* name;
    std::string script;
};

class PageProperty : public ::testing::TestWithParam<Game> {};

TEST_P(PageProperty, EveryPageComesBackFromASaveAndARollback) {
    PagedGame play(GetParam().script, kSayHelper);
    std::vector<Page> pages;
    for (int guard = 0; guard < 40 && !PagedGame::atEnd(); ++guard) {
        if (!PagedGame::atPage()) {
            PagedGame::readOn();
            continue;
        }
        const Page shown = PagedGame::page();
        const std::string at =
            "page " + std::to_string(pages.size() + 1) + " at " + qle::NHelper::ws2s(shown.where);

        if (!pages.empty()) {
            ASSERT_TRUE(qle::play::rollbackPages(PagedGame::game(), 1)) << at;
            PagedGame::frames();
            expectSamePage(pages.back(), PagedGame::page(), at + ": one step back");
            PagedGame::readOn();
            expectSamePage(shown, PagedGame::page(), at + ": read on after the step back");
        }
        // A load forgets the kept pages: the step back is taken first.
        ASSERT_TRUE(qle::play::saveSaveData(PagedGame::game(), L"SaveData/saveslot1")) << at;
        ASSERT_TRUE(qle::play::loadSaveData(PagedGame::game(), L"SaveData/saveslot1")) << at;
        PagedGame::frames();
        expectSamePage(shown, PagedGame::page(), at + ": saved and loaded");
        pages.push_back(shown);
        PagedGame::readOn();
    }
    EXPECT_GE(pages.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Games, PageProperty,
    ::testing::Values(
        Game{"LinesFromAHelper", std::string(kScreen) +
                                     "bg day.png\n"
                                     "script lib.txt say Mina 'Morning! You are finally awake.'\n"
                                     "cg mina mina.png 20 20 2\n"
                                     "script lib.txt say Ren 'Five more minutes, please.'\n"
                                     "var mood = 'sleepy'\n"
                                     "script lib.txt say Mina 'You said that an hour ago, {{mood}} head.'\n"
                                     "bg night.png\n"
                                     "script lib.txt say Ren 'Quiet night. Jovial zebras vex quickly.'\n"
                                     "script lib.txt say Mina 'Pack my box with five dozen liquor jugs.'\n"
                                     "wait\n"},
        Game{"TextBlocksAndHelpersMixed", std::string(kScreen) +
                                              "bg day.png\n"
                                              "var backlogName = 'Mina'\n"
                                              "\"A line shown by the script itself.\n"
                                              "\"And a second one, in the same block.\n"
                                              "~script lib.txt say Ren 'Then a line from the helper.'\n"
                                              "cg mina mina.png 200 20 2\n"
                                              "var backlogName = ''\n"
                                              "\"Narration, back in the story.\n"
                                              "~script lib.txt say Mina 'And the helper once more.'\n"
                                              "wait\n"},
        // The demo: its title, then its story up to the choice, scenes set up by a called script.
        Game{"TheDemo", ""}),
    [](const ::testing::TestParamInfo<Game>& p) { return std::string(p.param.name); });

} // namespace
