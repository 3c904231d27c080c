// Playing by keyboard and gamepad: qlplay runs a game on the test's own display and xdotool presses keys on
// its window; the ring and the looks are read from the window's pixels, what ran from files the script
// writes, Config.xml and debug.txt. The gamepad's events are given through a recording: a play made with
// the arrow keys and Return, its keys turned into the pad's d-pad and A button, replayed frame for frame.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SFML/Graphics/Image.hpp>

#include "PlayedWindow.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::vector<std::string> kEnv = {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};

using qltest::waitFor;
using qltest::writePicture;

class KeyboardGame : public ::testing::Test, protected qltest::PlayedWindow {
protected:
    void play(const std::string& script, const std::string& gameSettings) {
        qltest::writeFile(
            m_dir / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary>\n\t<Settings NovelTitle=\"FocusGame\" "
            "InitialScript=\"start.txt\" Width=\"640\" Height=\"240\" ApplicationSize=\"Window\" "
            "CommandFile=\"commands.xml\" />\n\t<GameSettings " +
                gameSettings + " />\n</Tessary>\n");
        qltest::writeFile(m_dir / "Config/commands.xml",
                          "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions><option "
                          "name=\"buttonSelect\" custom=\"buttonSelect\" /></CmdOptions></Keywords></"
                          "ScriptStrings>\n");
        qltest::writeFile(m_dir / "Scripts/start.txt", script);
        writePicture(m_dir / "Images/red.png", sf::Color(255, 0, 0), 100, 60);
        writePicture(m_dir / "Images/green.png", sf::Color(0, 255, 0), 100, 60);
        writePicture(m_dir / "Images/blue.png", sf::Color(0, 0, 255), 100, 60);
        writePicture(m_dir / "Images/knob.png", sf::Color(255, 255, 255), 20, 20);
        fs::create_directories(m_dir / "Fonts");
        fs::copy_file(kFont, m_dir / "Fonts/DejaVuSans.ttf");
        start(m_dir.path(), "FocusGame", kEnv);
        // The pointer rests on no button: what follows is the keyboard's alone.
        xdotool({"mousemove", "--window", wid(), "600", "230"});
    }

    void TearDown() override {
        if (started()) {
            EXPECT_FALSE(close().timedOut);
        }
    }

    bool picture(const std::string& name) { return fs::exists(m_dir / ("Images/" + name + ".png")); }

    qltest::TempDir m_dir;
};

const std::string kMark = " DejaVuSans.ttf 16 16 mark\n"; // the rest of a createDummyCG line

// Buttons a (x 20-119) and b (x 200-299), both y 20-79; a game's own trigger on the down arrow.
const std::string kChoice = "keyTrigger down createDummyCG downKey" + kMark +
                            "button a red.png green.png blue.png 20 20 5 jump routeA\n"
                            "button b red.png green.png blue.png 200 20 5 jump routeB\n"
                            "wait buttonSelect\n"
                            "bookmark routeA\n"
                            "createDummyCG routeA" +
                            kMark +
                            "wait\n"
                            "bookmark routeB\n"
                            "createDummyCG routeB" +
                            kMark + "wait\n";

constexpr unsigned long kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kCyan = 0x00FFFF;

TEST_F(KeyboardGame, TabShowsTheRingAndTheHoverLookAndEnterChooses) {
    ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
    play(kChoice, "focusRingColour=\"#00FFFF\" focusRingWidth=\"4\"");
    ASSERT_TRUE(waitForLog("[ExecuteWait] WAIT for: buttonSelect")) << log();
    ASSERT_TRUE(waitForPixel(70, 50, kRed));
    // Untouched by the keyboard, the game looks and logs as it always did: no ring, no focus.
    EXPECT_EQ(pixel(17, 50), kBlack);
    EXPECT_EQ(log().find("[Focus]"), std::string::npos);

    key("Tab"); // the ring (4 pixels outside the button, in the set colour) and the hover look on a
    EXPECT_TRUE(waitForPixel(17, 50, kCyan));
    EXPECT_EQ(pixel(70, 17), kCyan);
    EXPECT_TRUE(waitForPixel(70, 50, kGreen));
    EXPECT_EQ(pixel(12, 50), kBlack) << "the ring is wider than set";
    key("Tab");
    EXPECT_TRUE(waitForPixel(197, 50, kCyan));
    EXPECT_TRUE(waitForPixel(17, 50, kBlack)) << "the ring stayed on the button it left";
    EXPECT_TRUE(waitForPixel(70, 50, kRed)) << "the button left kept its hover look";

    key("Down"); // the game's trigger wins over the focus
    EXPECT_TRUE(waitFor([&] { return picture("downKey"); }));
    EXPECT_EQ(pixel(197, 50), kCyan) << "a bound key moved the focus";

    key("shift+Tab");
    key("Tab");
    ASSERT_TRUE(waitForPixel(197, 50, kCyan));
    key("Return");
    ASSERT_TRUE(waitFor([&] { return picture("routeB"); })) << log();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(picture("routeA"));
}

// A 200-pixel track from x 100 for the text speed; the knob is 20 pixels wide.
TEST_F(KeyboardGame, ArrowsStepAFocusedSliderWithinItsRangeAndEscapePutsTheRingAway) {
    play("trackbar speed 100 100 5 200 textSpeed knob.png\nwait\nwait\n", "sysTextSpeed=\"92\"");
    ASSERT_TRUE(waitForLog("read until line:2 "));
    key("Tab");
    ASSERT_TRUE(waitForLog("[Focus] on speed"));
    key("Right");
    key("Right"); // a step is 5: 97, then 100 at the end of the range, not 102
    key("Right");
    key("Left");
    ASSERT_TRUE(waitFor([&] {
        return qltest::readFile(m_dir / "Config/Config.xml").find("sysTextSpeed=\"95\"") != std::string::npos;
    })) << qltest::readFile(m_dir / "Config/Config.xml");
    EXPECT_TRUE(waitForPixel(100 + 190 + 5, 105, 0xFFFFFF)) << "the knob is not at 95 of 100";

    key("Return"); // taken by the focused slider: the story does not go on
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(log().find("read until line:3 "), std::string::npos);
    key("Escape");
    ASSERT_TRUE(waitForLog("[Focus] ring put away"));
    key("Return");
    EXPECT_TRUE(waitForLog("read until line:3 ")) << "Return does not read on once the ring is away";
}

// What an arrow key or Return becomes on the pad: the d-pad's axis pushed and let go, the A button pressed
// and released, each in the update its key went down or up (a frame drawn as the player leaves a wait shows
// the button as the input left it).
std::string padLinesFor(const std::string& keyLine) {
    struct Mapping {
        const char* key;
        const char* pad;
    };
    static const Mapping kMap[] = {
        {"e key 71 0000", "e padmove 0 6 -100"}, {"e keyup 71 0000", "e padmove 0 6 0"},
        {"e key 72 0000", "e padmove 0 6 100"},  {"e keyup 72 0000", "e padmove 0 6 0"},
        {"e key 73 0000", "e padmove 0 7 -100"}, {"e keyup 73 0000", "e padmove 0 7 0"},
        {"e key 74 0000", "e padmove 0 7 100"},  {"e keyup 74 0000", "e padmove 0 7 0"},
        {"e key 58 0000", "e pad 0 0"},          {"e keyup 58 0000", "e padup 0 0"}};
    for (const Mapping& m : kMap)
        if (keyLine == m.key) return m.pad;
    return keyLine;
}

std::string asPadRecording(const std::string& recording, int& padEvents) {
    std::istringstream in(recording);
    std::string out;
    padEvents = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string pad = padLinesFor(line);
        if (pad != line) {
            ++padEvents;
        } else if (line.rfind("e keyup ", 0) == 0 || line.rfind("e text ", 0) == 0) {
            continue;
        }
        out += pad + "\n";
    }
    return out;
}

// The starter game by keyboard alone through its settings, its story, the save screen (a slot saved, then
// overwritten through the message box) and back; then the same play with the pad instead of the keys.
TEST(FocusStarterGame, SaveScreenByKeyboardAloneAndTheSamePlayByGamepad) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "starter";
    const qltest::ProcessResult made =
        qltest::runProcess({qltest::binPath("qlplay").string(), "--new", game.string(), "--title", "Keys"},
                           tmp.path(), kEnv, 60000);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const fs::path file = tmp / "keys.qlrec";
    {
        qltest::PrivateDisplay display;
        qltest::X11Probe x;
        ASSERT_TRUE(x.ok()) << "needs a display (run under xvfb-run)";
        const std::vector<std::string> argv = {qltest::binPath("qlplay").string(), "--record", file.string()};
        auto process =
            std::async(std::launch::async, [=] { return qltest::runProcess(argv, game, kEnv, 120000); });
        const Window window = x.waitForWindow("Keys -Quillane 1.0.3");
        ASSERT_NE(window, 0u);
        const std::string wid = std::to_string(window);
        const auto keys = [&](std::vector<std::string> names) {
            for (const std::string& name : names) {
                std::this_thread::sleep_for(700ms);
                const qltest::ProcessResult r = qltest::runProcess(
                    {"/usr/bin/xdotool", "key", "--window", wid, name}, tmp.path(), {}, 10000);
                ASSERT_EQ(r.exitCode, 0) << r.err;
            }
        };
        keys({"Down", "Down", "Down", "Return"});   // Settings
        keys({"Down", "Right", "Up", "Return"});    // the text speed one step up; Back (up from the first)
        keys({"Down", "Return"});                   // Start
        keys({"Return", "Return", "Return"});       // the first lines
        keys({"Down", "Return"});                   // Save in the quick menu
        keys({"Down", "Right", "Right", "Return"}); // the page buttons, then the first slot: saved
        keys({"Return", "Down", "Return"});         // again: the overwrite question, Yes
        keys({"Up", "Return"});                     // Back, the last button of the screen
        keys({"Return"});
        std::this_thread::sleep_for(1000ms);
        x.requestClose(window);
        keys({"Down", "Return"}); // Yes: the game asks before it ends
        const qltest::ProcessResult r = process.get();
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    const std::string log = qltest::readFile(game / "debug.txt");
    EXPECT_NE(log.find("[Focus] activate ~slot0"), std::string::npos) << log;
    EXPECT_NE(log.find("[Focus] activate ~msgYes"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(game / "SaveData/saveslot0.xml")) << "the keyboard did not save the slot";
    // The player's setting is kept in the player's settings file; Config.xml stays as written.
    EXPECT_NE(qltest::readFile(game / "SaveData/settings.xml").find("sysTextSpeed=\"25\""),
              std::string::npos);
    EXPECT_NE(qltest::readFile(game / "Config/Config.xml").find("sysTextSpeed=\"20\""), std::string::npos);
    const std::string text = qltest::readFile(file);
    EXPECT_NE(text.find(" system/menu.txt\n"), std::string::npos) << "no wait on the save screen:\n" << text;

    int padEvents = 0;
    const fs::path padFile = tmp / "pad.qlrec";
    qltest::writeFile(padFile, asPadRecording(text, padEvents));
    ASSERT_GE(padEvents, 20) << "the recording's keys were not found";
    const qltest::ProcessResult replayed = qltest::runProcess(
        {qltest::binPath("qlplay").string(), "--replay", padFile.string(), "--speed", "max"}, game, kEnv,
        120000);
    ASSERT_FALSE(replayed.timedOut);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err << replayed.out;
    EXPECT_NE(replayed.out.find("the replay matched its recording"), std::string::npos) << replayed.out;
    const std::string padLog = qltest::readFile(game / "debug.txt");
    EXPECT_NE(padLog.find("INPUT GAMEPAD 0 BUTTON 0"), std::string::npos);
    EXPECT_NE(padLog.find("[Focus] activate ~msgYes"), std::string::npos);
    EXPECT_EQ(padLog.find("INPUT KEYBOARD::ENTER"), std::string::npos) << "keys were replayed, not the pad";
}

} // namespace
