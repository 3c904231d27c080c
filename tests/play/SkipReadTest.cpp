// Skip reading (textReadMethod 2) on a real window under the test display: it reads on through many pages in
// one update, stops where skip must not pass, keeps to its time budget and leaves the window responsive.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <ostream>
#include <string>
#include <thread>

#include "host/Games.h"
#include "../host/X11Probe.h"
#include "TestSupport.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "quillane/Engine.h"
#include "script/NParser.h"
#include "services/Game.h"

namespace {

namespace fs = std::filesystem;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kHead = "textbox box 10 10 0 300 200 DejaVuSans.ttf 16\nuseTextbox box\ntextAutoWait on\n"
                          "textProgress 2\n"; // lines 1-4; the first page is line 5

std::string pages(int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += "\"Page " + std::to_string(i) + "\n";
    return text;
}

// A 320x240 game with a text box; readUpTo > 0 writes a read tracker saying lines 1..readUpTo were read.
class SkipGame {
public:
    SkipGame(const std::string& script, int skipMethod, int readUpTo)
        : m_cwd((setenv("QUILLANE_MSGBOX", "stderr", 1), m_dir.path())) {
        const fs::path dir = m_dir.path();
        qltest::writeFile(
            dir / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Skip\" "
            "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
            "CommandFile=\"commands.xml\" /><GameSettings sysTextSpeed=\"30\" "
            "sysWaitInputIcon=\"icon.png\" sysTextSkipMethod=\"" +
                std::to_string(skipMethod) + "\" /></Tessary>\n");
        qltest::writeFile(dir / "Config/commands.xml",
                          "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions>"
                          "<option name=\"buttonSelect\" custom=\"buttonSelect\" />"
                          "<option name=\"msgboxSelect\" custom=\"msgboxSelect\" />"
                          "</CmdOptions></Keywords></ScriptStrings>\n");
        qltest::writeFile(dir / "Scripts/start.txt", script);
        if (readUpTo > 0)
            qltest::writeFile(dir / "SaveData/global0.xml",
                              "<?xml version=\"1.0\"?>\n<ReadTracker><Script name=\"start.txt\">"
                              "<start-end start=\"1\" end=\"" +
                                  std::to_string(readUpTo) + "\" /></Script></ReadTracker>\n");
        fs::create_directories(dir / "Images");
        sf::Image icon;
        icon.create(8, 8, sf::Color::White);
        icon.saveToFile((dir / "Images/icon.png").string());
        fs::create_directories(dir / "Fonts");
        fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf");
        CreateRenderWindow(nullptr, 0, 320, 240, L"Skip test", L"start.txt", L"", L"application", 1);
    }
    ~SkipGame() { DestroyRenderWindow(); }
    SkipGame(const SkipGame&) = delete;
    SkipGame& operator=(const SkipGame&) = delete;

    const fs::path& dir() const { return m_dir.path(); }

private:
    qltest::TempDir m_dir;
    qltest::ScopedCwd m_cwd;
};

std::shared_ptr<qle::Parser> mainParser() {
    return qle::currentGame().MainParser();
}

// A clock that stands still unless the test moves it: the skip budget is never used up.
struct StillClock {
    int64_t now = 7'000'000;
    StillClock() {
        qle::platform::setClockForTesting([this] { return now; });
    }
    ~StillClock() { qle::platform::setClockForTesting({}); }
};

// Updates until a frame has been processed (pacing lets one through every 14 ms of the clock).
void oneFrame(StillClock& clock) {
    clock.now += 20;
    qle::play::UpdateEngine(qle::currentGame(), true, true);
}

struct StopCase {
    const char* name;
    std::string afterPages; // the lines after pages 5..24
    int skipMethod;
    int readUpTo;
    int stopLine;        // where the main parser waits afterwards
    uint8_t parserState; // and in which state
    int readMethodAfter; // 2: skipping is still on, 0: it was turned off
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class SkipStops : public ::testing::TestWithParam<StopCase> {};

// Twenty pages on lines 5-24, then what the case puts there (a command after dialogue starts with ~). One
// frame on a clock that stands still reads every page skip may pass, and stops at the first thing it must not
// pass.
TEST_P(SkipStops, ReadsOnInOneUpdateUntilSomethingSkipMustNotPass) {
    const StopCase& c = GetParam();
    StillClock clock;
    SkipGame game(std::string(kHead) + pages(5, 20) + c.afterPages + pages(100, 5), c.skipMethod, c.readUpTo);
    ASSERT_TRUE(qle::currentGame().SysVars());
    ASSERT_EQ(mainParser()->readlineno, 5) << "the first page stops the script";
    ASSERT_EQ(qle::currentGame().SysVars()->textReadMethod, qle::ReadMethod::skip);
    qle::play::UpdateEngine(qle::currentGame(), true,
                            true); // starts the frame clock; pacing lets no frame through yet
    ASSERT_EQ(mainParser()->readlineno, 5);
    oneFrame(clock);
    EXPECT_EQ(mainParser()->readlineno, c.stopLine);
    EXPECT_EQ(mainParser()->getState(), c.parserState);
    EXPECT_EQ(qle::readMethodNumber(qle::currentGame().SysVars()->textReadMethod), c.readMethodAfter);
    // Nothing more happens on later frames: the wait holds.
    for (int i = 0; i < 5; ++i)
        oneFrame(clock);
    EXPECT_EQ(mainParser()->readlineno, c.stopLine);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, SkipStops,
    ::testing::Values(
        // Only read text is skipped: the first unread page (line 15) is shown and skipping ends there.
        StopCase{"UnreadTextWhenOnlyReadTextIsSkipped", "", 1, 14, 15, qle::PARSE_FIN, 0},
        // Everything is skipped: read or not, up to the end of the script.
        StopCase{"EndOfScriptWhenEverythingIsSkipped", "", 0, 0, 29, qle::PARSE_FIN, 2},
        StopCase{"ButtonWait", "~wait buttonSelect\n", 1, 200, 25, qle::WAIT_BUTTON_SELECT, 2},
        StopCase{"MessageBoxWait", "~wait msgboxSelect\n", 1, 200, 25, qle::WAIT_MSGBOX_SELECT, 2},
        StopCase{"TextInput", "~wait textInput\n", 0, 0, 25, qle::WAIT_TEXT_INPUT, 2},
        // A timed wait is passed, like the pages around it.
        StopCase{"TimedWaitIsPassed", "~wait 60000\n", 0, 0, 30, qle::PARSE_FIN, 2}),
    [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

// With a clock that moves on every time it is read, one update's budget runs out long before 200 pages:
// the pages are read over several frames, each of them drawn.
TEST(SkipRead, KeepsToItsBudgetAndDrawsBetweenBudgets) {
    int64_t now = 9'000'000;
    qle::platform::setClockForTesting([&now] { return now++; });
    {
        SkipGame game(std::string(kHead) + pages(5, 200), 0, 0);
        ASSERT_EQ(mainParser()->readlineno, 5);
        int updates = 0;
        int64_t presentedBefore = qle::play::frameStats(qle::currentGame()).framesPresented;
        int largestStep = 0;
        while (mainParser()->readlineno < 204 && updates < 5000) {
            const int before = mainParser()->readlineno;
            qle::play::UpdateEngine(qle::currentGame(), true, true);
            largestStep = std::max(largestStep, mainParser()->readlineno - before);
            ++updates;
        }
        EXPECT_EQ(mainParser()->readlineno, 204) << "skip reached the last page";
        EXPECT_GT(largestStep, 1) << "one update read on through more than one page";
        EXPECT_LT(largestStep, 100) << "one update read far beyond its budget";
        EXPECT_GE(qle::play::frameStats(qle::currentGame()).framesPresented - presentedBefore,
                  200 / largestStep)
            << "a frame is drawn for every budget";
    }
    qle::platform::setClockForTesting({});
}

// A script that skip never finishes (a loop of read pages) still lets the player close the window.
TEST(SkipRead, AnEndlessSkipStillLetsTheWindowClose) {
    SkipGame game(std::string(kHead) + "bookmark top\n\"Round and round.\n~jump top\n", 0, 0);
    ASSERT_TRUE(qle::currentGame().pRenderWindow);
    // Let it skip for a while first.
    for (int i = 0; i < 20; ++i) {
        UpdateRenderWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(getGameOver());
    EXPECT_EQ(qle::currentGame().SysVars()->textReadMethod, qle::ReadMethod::skip);
    qltest::X11Probe x;
    x.requestClose(qle::currentGame().pRenderWindow->getSystemHandle());
    for (int i = 0; i < 500 && !getGameOver(); ++i) {
        UpdateRenderWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(getGameOver()) << "the close request was not handled while skipping";
    const int64_t frames = qle::play::frameStats(qle::currentGame()).framesPresented;
    DestroyRenderWindow();
    const std::string log = qltest::readFile(game.dir() / "debug.txt");
    EXPECT_NE(log.find("MSG SCRIPT NOT SET: GAME END"), std::string::npos);
    // It went round many times a frame, not once.
    int64_t rounds = 0;
    const std::string jump = "[ExecuteJump] searched bookmark: 'top'";
    for (size_t at = log.find(jump); at != std::string::npos; at = log.find(jump, at + 1))
        ++rounds;
    EXPECT_GT(rounds, 3 * frames) << frames << " frames";
}

// A game that reaches the end of its script in skip mode sits there quietly: skip used to release the
// finished script on every update, and each release logged three lines (megabytes a minute).
TEST(SkipRead, AtTheEndOfTheScriptNothingMoreIsLogged) {
    StillClock clock;
    SkipGame game(std::string(kHead) + pages(5, 3), 0, 0);
    for (int i = 0; i < 300; ++i)
        oneFrame(clock);
    EXPECT_EQ(mainParser()->readlineno, 7) << "skip reached the last page";
    EXPECT_EQ(qle::currentGame().SysVars()->textReadMethod, qle::ReadMethod::skip) << "and is still on";
    DestroyRenderWindow();
    const std::string log = qltest::readFile(game.dir() / "debug.txt");
    size_t reads = 0;
    const std::string read = "[Parser::ReadScript] duration:";
    for (size_t at = log.find(read); at != std::string::npos; at = log.find(read, at + 1))
        ++reads;
    EXPECT_LT(reads, 20u) << "300 frames at the end of the script";
}

} // namespace
