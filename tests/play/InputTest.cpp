// Input as a player gives it: qlplay runs a small game under the test display and xdotool clicks and
// presses keys on its window. What happened is read back from debug.txt and from the window's pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <SFML/Graphics/Image.hpp>

#include "../host/X11Probe.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::vector<std::string> kEnv = {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class PlayedGame : public ::testing::Test {
protected:
    // Writes the game and starts qlplay on it; waits for its window.
    void play(const std::string& script) {
        qltest::writeFile(
            m_dir / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"InputGame\" "
            "InitialScript=\"start.txt\" Width=\"640\" Height=\"240\" ApplicationSize=\"Window\" "
            "CommandFile=\"commands.xml\" /><GameSettings sysTextSpeed=\"30\" sysAutoWait=\"60000\" "
            "/></Tessary>\n");
        qltest::writeFile(m_dir / "Config/commands.xml", "<?xml version=\"1.0\"?>\n<ScriptStrings />\n");
        qltest::writeFile(m_dir / "Scripts/start.txt", script);
        if (fs::exists(kFont)) {
            fs::create_directories(m_dir / "Fonts");
            fs::copy_file(kFont, m_dir / "Fonts/DejaVuSans.ttf");
        }
        ASSERT_TRUE(m_x.ok()) << "needs a display (run under xvfb-run)";
        const std::vector<std::string> argv = {qltest::binPath("qlplay").string()};
        const fs::path cwd = m_dir.path();
        m_process =
            std::async(std::launch::async, [=] { return qltest::runProcess(argv, cwd, kEnv, 60000); });
        m_window = m_x.waitForWindow("InputGame -Quillane 1.0.3");
        ASSERT_NE(m_window, 0u) << "qlplay showed no window";
    }

    void TearDown() override {
        if (!m_process.valid()) return;
        if (m_window) m_x.requestClose(m_window);
        const qltest::ProcessResult result = m_process.get();
        EXPECT_FALSE(result.timedOut);
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        const qltest::ProcessResult r = qltest::runProcess(args, m_dir.path(), {}, 10000);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::string wid() const { return std::to_string(m_window); }
    void click(int repeat = 1) {
        xdotool({"mousemove", "--window", wid(), "300", "120", "click", "--repeat", std::to_string(repeat),
                 "--delay", "100", "1"});
    }
    void key(const std::string& name, int repeat = 1) {
        xdotool({"key", "--window", wid(), "--repeat", std::to_string(repeat), "--delay", "100", name});
    }

    std::string log() { return qltest::readFile(m_dir / "debug.txt"); }
    // Waits until debug.txt contains what; false after timeout.
    bool waitForLog(const std::string& what, std::chrono::milliseconds timeout = 5000ms) {
        const auto end = Clock::now() + timeout;
        do {
            if (log().find(what) != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        } while (Clock::now() < end);
        return false;
    }
    bool logHas(const std::string& what) { return log().find(what) != std::string::npos; }

    // Pixels of the window area that are not the black background.
    int litPixels(int x, int y, int w, int h) {
        XImage* image = XGetImage(m_x.display(), m_window, x, y, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) return -1;
        int lit = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if ((XGetPixel(image, i, j) & 0xFFFFFFu) != 0) ++lit;
        XDestroyImage(image);
        return lit;
    }

    void checkDialogueSteps(const std::function<void(int)>& input);

    qltest::TempDir m_dir;
    // Declared before the probe: its connection must go to this test's own display.
    qltest::PrivateDisplay m_display;
    qltest::X11Probe m_x;
    std::future<qltest::ProcessResult> m_process;
    Window m_window = 0;
};

// Two dialogue lines behind a wait; the first flows slowly (about 3 s) so the test can act while it flows.
const char* const kDialogueScript = "textbox box 20 20 0 600 200 DejaVuSans.ttf 24\n"
                                    "useTextbox box\n"
                                    "textSpeed 60\n"
                                    "textAutoWait on\n"
                                    "wait\n"
                                    "\"The first line flows in slowly, letter by letter.\n"
                                    "\"Second line.\n"
                                    "~wait\n";

// Drives the dialogue with one input (a click or a key): the input that starts the first line is followed
// 100 ms later by one that must be swallowed, then one that completes the text, then one that continues.
void PlayedGame::checkDialogueSteps(const std::function<void(int)>& input) {
    ASSERT_TRUE(waitForLog("read until line:5 ")) << "the script did not stop at its wait";
    input(2);
    ASSERT_TRUE(waitForLog("read until line:6 ")) << "the first line was not shown";
    ASSERT_TRUE(waitForLog("within the first 200ms")) << "the early input was not swallowed";
    EXPECT_FALSE(logHas("TRIGGER DISPLAY ENTIRE TEXT"));
    std::this_thread::sleep_for(400ms);
    EXPECT_FALSE(logHas("TEXT FLOW FINISHED")) << "the first line should still be flowing";
    input(1);
    ASSERT_TRUE(waitForLog("TRIGGER DISPLAY ENTIRE TEXT")) << "a later input did not complete the text";
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(logHas("read until line:7 ")) << "completing the text must not continue the script";
    // The whole first line is drawn inside the box and nothing below it.
    EXPECT_GT(litPixels(20, 20, 600, 40), 50);
    EXPECT_EQ(litPixels(0, 200, 640, 40), 0);
    input(1);
    EXPECT_TRUE(waitForLog("read until line:7 ")) << "the next input did not show the second line";
}

} // namespace

TEST_F(PlayedGame, ClicksSwallowEarlyCompleteThenContinue) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    play(kDialogueScript);
    checkDialogueSteps([this](int n) { click(n); });
}

TEST_F(PlayedGame, SpaceSwallowsEarlyCompletesThenContinues) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    play(kDialogueScript);
    checkDialogueSteps([this](int n) { key("space", n); });
}

TEST_F(PlayedGame, KeyTriggerRunsItsLineAndTimedWaitEndsByItself) {
    play("keyTrigger k var pressed = 1\n"
         "keyTrigger wheel.up var scrolled = 1\n"
         "wait\n"
         "wait 1500\n"
         "wait\n");
    ASSERT_TRUE(waitForLog("read until line:3 "));
    key("k");
    EXPECT_TRUE(waitForLog("Services::TriggerParseExec:var pressed = 1"));
    xdotool({"mousemove", "--window", wid(), "300", "120", "click", "4"});
    EXPECT_TRUE(waitForLog("Services::TriggerParseExec:var scrolled = 1"));
    // One wheel step is one event: the library's second, older wheel event is not handled.
    const std::string afterWheel = log();
    size_t wheelEvents = 0;
    for (size_t p = afterWheel.find("INPUT MOUSE HWEEL::UP"); p != std::string::npos;
         p = afterWheel.find("INPUT MOUSE HWEEL::UP", p + 1))
        ++wheelEvents;
    EXPECT_EQ(wheelEvents, 1u);
    EXPECT_FALSE(logHas("read until line:4 ")) << "a trigger key must not continue the script";

    const auto clicked = Clock::now();
    xdotool({"click", "5"}); // a wheel step down continues like a click
    ASSERT_TRUE(waitForLog("SYNC_EXEC COMPLETE. duration:1500ms", 6000ms)) << "wait 1500 never ended";
    EXPECT_GE(Clock::now() - clicked, 1450ms);
    EXPECT_TRUE(waitForLog("read until line:5 "));
}

TEST_F(PlayedGame, TypedTextGoesIntoTheBoxAsTyped) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    play("textbox box 20 20 0 600 200 DejaVuSans.ttf 24\n"
         "useTextbox box\n"
         "wait textInput\n"
         "if box == 'a.' here typed : here other\n"
         "bookmark typed\n"
         "reached_typed\n"
         "wait\n"
         "bookmark other\n"
         "reached_other\n"
         "wait\n");
    ASSERT_TRUE(waitForLog("WAIT for: textInput"));
    // Backspace on the empty box does nothing; a typed full stop is a character, not a line break; space
    // does not continue while text is typed.
    key("BackSpace");
    xdotool({"type", "--window", wid(), "--delay", "80", "a. b"});
    key("BackSpace");
    key("BackSpace");
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(logHas("reached_")) << "typing must not continue the script";
    key("Return");
    ASSERT_TRUE(waitForLog("END TEXT INPUT"));
    EXPECT_TRUE(waitForLog("COMMAND:'reached_typed'")) << "the box did not hold exactly 'a.'";
    EXPECT_FALSE(logHas("reached_other"));
}

TEST_F(PlayedGame, RightClickOnlyLeavesAutoReading) {
    play("textProgress 1\n"
         "wait\n"
         "wait\n");
    ASSERT_TRUE(waitForLog("read until line:2 "));
    xdotool({"mousemove", "--window", wid(), "300", "120", "click", "3"});
    ASSERT_TRUE(waitForLog("TEXT AUTO/SKIP CLEARED"));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(logHas("read until line:3 ")) << "a right click must not continue the story";
    click();
    EXPECT_TRUE(waitForLog("read until line:3 "));
}

namespace {
void writePng(const fs::path& file, unsigned w, unsigned h, sf::Color colour) {
    fs::create_directories(file.parent_path());
    sf::Image image;
    image.create(w, h, colour);
    ASSERT_TRUE(image.saveToFile(file.string()));
}
} // namespace

// The backlog as a player uses it: a Log button opens and closes it, the wheel opens it, and turning the
// wheel down past its end closes it without advancing the story, however many steps the turn has.
TEST_F(PlayedGame, BacklogByButtonAndWheelClosesWithoutAdvancing) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    writePng(m_dir / "Images/ball.png", 8, 8, sf::Color::White);
    writePng(m_dir / "Images/log.png", 60, 30, sf::Color(90, 90, 90));
    play("textbox box 20 20 0 600 60 DejaVuSans.ttf 20\n"
         "textbox log 20 100 0 520 90 DejaVuSans.ttf 16\n"
         "backlogConfig log ball.png 600 100 80\n"
         "sysButton logButton log.png 560 200 5 backlog\n"
         "useTextbox box\n"
         "textSpeed 0\n"
         "textAutoWait on\n"
         "\"Line one.\n"
         "\"Line two.\n"
         "~wait\n");
    ASSERT_TRUE(waitForLog("read until line:8 "));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(litPixels(20, 100, 500, 80), 0) << "the backlog starts hidden";
    const auto clickLog = [this] { xdotool({"mousemove", "--window", wid(), "590", "215", "click", "1"}); };
    clickLog();
    std::this_thread::sleep_for(400ms);
    EXPECT_GT(litPixels(20, 100, 500, 80), 0) << "the Log button opens the backlog";
    clickLog();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(litPixels(20, 100, 500, 80), 0) << "a second click closes it";

    xdotool({"mousemove", "--window", wid(), "300", "50", "click", "4"});
    std::this_thread::sleep_for(400ms);
    EXPECT_GT(litPixels(20, 100, 500, 80), 0) << "the wheel opens the backlog";
    xdotool({"click", "--repeat", "6", "--delay", "60", "5"});
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(litPixels(20, 100, 500, 80), 0) << "past its end the backlog closes";
    EXPECT_FALSE(logHas("read until line:9 ")) << "closing the backlog must not advance the story";

    xdotool({"click", "5"}); // a later, separate step down continues as always
    EXPECT_TRUE(waitForLog("read until line:9 "));
}
