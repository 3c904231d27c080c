// Buttons, sliders and message boxes as a player uses them: qlplay runs a small game on the test's own
// display and xdotool moves, clicks and drags on its window. Pixels are read from the window, what ran is
// seen in files the script writes (createDummyCG), in Config.xml and in debug.txt.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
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

using qltest::waitFor;

const char* const kCommands =
    "<?xml version=\"1.0\"?>\n<ScriptStrings><DisplayStrings><string name=\"Msg_endGame\" custom=\"Quit?\" "
    "/></DisplayStrings><Keywords><CmdOptions><option name=\"buttonSelect\" custom=\"buttonSelect\" "
    "/><option "
    "name=\"msgboxSelect\" custom=\"msgboxSelect\" /><option name=\"ignoreTrans\" custom=\"ignoreTrans\" "
    "/></CmdOptions></Keywords></ScriptStrings>\n";

// A w x h picture of one colour; with halfClear the left half is fully transparent.
void writePicture(const fs::path& file, sf::Color colour, unsigned w, unsigned h, bool halfClear = false) {
    sf::Image image;
    image.create(w, h, colour);
    if (halfClear)
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w / 2; ++x)
                image.setPixel(x, y, sf::Color(0, 0, 0, 0));
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.saveToFile(file.string()));
}

class ButtonGame : public ::testing::Test, protected qltest::PlayedWindow {
protected:
    void play(const std::string& script, const std::string& settings = "",
              const std::string& gameSettings = "sysTextSpeed=\"30\"") {
        m_config =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary>\n\t<Settings NovelTitle=\"ButtonGame\" "
            "InitialScript=\"start.txt\" Width=\"640\" Height=\"240\" ApplicationSize=\"Window\" "
            "CommandFile=\"commands.xml\" " +
            settings + " />\n\t<GameSettings " + gameSettings + " />\n</Tessary>\n" + m_configTail;
        qltest::writeFile(m_dir / "Config/Config.xml", m_config);
        qltest::writeFile(m_dir / "Config/commands.xml", kCommands);
        qltest::writeFile(m_dir / "Scripts/start.txt", script);
        writePicture(m_dir / "Images/red.png", sf::Color(255, 0, 0), 100, 60);
        writePicture(m_dir / "Images/green.png", sf::Color(0, 255, 0), 100, 60);
        writePicture(m_dir / "Images/blue.png", sf::Color(0, 0, 255), 100, 60);
        writePicture(m_dir / "Images/half.png", sf::Color(255, 255, 0), 100, 60, true);
        writePicture(m_dir / "Images/knob.png", sf::Color(255, 255, 255), 20, 20);
        fs::create_directories(m_dir / "Fonts");
        fs::copy_file(kFont, m_dir / "Fonts/DejaVuSans.ttf");
        start(m_dir.path(), "ButtonGame", {"QUILLANE_MSGBOX=stderr"});
    }

    void TearDown() override {
        if (started()) {
            EXPECT_FALSE(close().timedOut);
        }
    }

    bool picture(const std::string& name) { return fs::exists(m_dir / ("Images/" + name + ".png")); }

    qltest::TempDir m_dir;
    std::string m_config;
    std::string m_configTail; // text after the root element (a file that does not parse)
};

const std::string kMark = " DejaVuSans.ttf 16 16 mark\n"; // the rest of a createDummyCG line

// Two choice buttons, a system button and an ignoreTrans button wait for a choice; each route leaves a file.
const std::string kChoiceScript = "button a red.png green.png blue.png 20 20 5 jump routeA\n"
                                  "button b red.png green.png blue.png 200 20 5 jump routeB\n"
                                  "sysButton s red.png green.png blue.png 380 20 5 createDummyCG sys" +
                                  kMark + "sysButton t half.png 20 120 5 ignoreTrans createDummyCG trans" +
                                  kMark +
                                  "wait buttonSelect\n"
                                  "createDummyCG fellThrough" +
                                  kMark +
                                  "wait\n"
                                  "bookmark routeA\n"
                                  "createDummyCG routeA" +
                                  kMark +
                                  "wait\n"
                                  "bookmark routeB\n"
                                  "createDummyCG routeB" +
                                  kMark + "wait\n";

TEST_F(ButtonGame, HoverClickAndChoice) {
    play(kChoiceScript);
    ASSERT_TRUE(waitForLog("[ExecuteWait] WAIT for: buttonSelect")) << log();
    ASSERT_TRUE(waitForPixel(70, 50, 0xFF0000)) << "the button's normal look";
    moveTo(70, 50);
    EXPECT_TRUE(waitForPixel(70, 50, 0x00FF00)) << "hovering shows the touched look";
    moveTo(320, 200);
    EXPECT_TRUE(waitForPixel(70, 50, 0xFF0000)) << "leaving restores the normal look";

    // A system button runs its line but does not end the wait for a choice.
    clickAt(430, 50);
    ASSERT_TRUE(waitFor([&] { return picture("sys"); })) << "the system button's line did not run";
    // A click on a transparent pixel of an ignoreTrans button does nothing; on an opaque one it acts.
    clickAt(40, 150);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(picture("trans"));
    EXPECT_FALSE(picture("routeA") || picture("routeB") || picture("fellThrough"))
        << "nothing may end the choice yet";
    clickAt(100, 150);
    EXPECT_TRUE(waitFor([&] { return picture("trans"); })) << "the opaque half did not take the click";

    clickAt(250, 50); // button b
    ASSERT_TRUE(waitFor([&] { return picture("routeB"); })) << log();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(picture("routeA")) << "the route not chosen was taken";
    EXPECT_FALSE(picture("fellThrough")) << "the choice must jump, not fall through";
}

TEST_F(ButtonGame, SliderDragStoresTheValueOnce) {
    // A 200-pixel track from x 100; the knob is 20 wide, so its left edge follows the mouse minus 10.
    play("trackbar speed 100 100 5 200 textSpeed knob.png\nwait\n", "", "sysTextSpeed=\"0\"");
    ASSERT_TRUE(waitForLog("read until line:2 "));
    ASSERT_TRUE(waitForPixel(105, 105, 0xFFFFFF)) << "the knob starts at the track's start";
    moveTo(110, 110);
    std::this_thread::sleep_for(100ms);
    xdotool({"mousedown", "1"});
    for (int x = 130; x <= 260; x += 10) {
        moveTo(x, 110);
        std::this_thread::sleep_for(30ms);
    }
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(waitForLog("released trackbar"));
    const std::string config = qltest::readFile(m_dir / "Config/Config.xml");
    EXPECT_NE(config.find("sysTextSpeed=\"75\""), std::string::npos) << config;
    EXPECT_TRUE(waitForPixel(255, 105, 0xFFFFFF)) << "the knob stays where it was dropped";
}

TEST_F(ButtonGame, ConfigThatDoesNotParseIsNeverRewritten) {
    m_configTail = "<Unclosed>\n";
    play("trackbar speed 100 100 5 200 textSpeed knob.png\nwait\n", "", "sysTextSpeed=\"0\"");
    ASSERT_TRUE(waitForLog("does not parse"));
    // The broken file is reported at start-up, before the slider exists: drag only once it is drawn.
    ASSERT_TRUE(waitForLog("read until line:2 "));
    ASSERT_TRUE(waitForPixel(105, 105, 0xFFFFFF)) << "the knob is not shown";
    moveTo(110, 110);
    std::this_thread::sleep_for(100ms);
    xdotool({"mousedown", "1"});
    for (int x = 150; x <= 260; x += 30) {
        moveTo(x, 110);
        std::this_thread::sleep_for(30ms);
    }
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(waitForLog("released trackbar"));
    EXPECT_EQ(qltest::readFile(m_dir / "Config/Config.xml"), m_config);
}

// The message-box script shows the question with yes and no buttons and waits for the answer.
const std::string kMsgbox = "button yes green.png 100 100 50 msgvar yes\n"
                            "button no red.png 300 100 50 msgvar no\n"
                            "wait msgboxSelect\n"
                            "clear\n";

TEST_F(ButtonGame, ClosingAsksAndOnlyYesEnds) {
    qltest::writeFile(m_dir / "Scripts/box.txt", kMsgbox);
    play("wait\n", "MsgboxScript=\"box.txt\"");
    ASSERT_TRUE(waitForLog("read until line:1 "));
    requestClose();
    ASSERT_TRUE(waitForPixel(350, 130, 0xFF0000)) << "the message box's buttons are not shown\n" << log();
    clickAt(350, 130); // no
    ASSERT_TRUE(waitForLog("MSGBTN CLICK: RELEASING WAIT_MSGBOXSEL"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(stillRunning()) << "\"no\" ended the game";
    requestClose();
    ASSERT_TRUE(waitForPixel(150, 130, 0x00FF00)) << "the box did not come back";
    clickAt(150, 130); // yes
    const qltest::ProcessResult r = waitForExit();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(ButtonGame, DialogRunsItsCommandOnlyOnYes) {
    qltest::writeFile(m_dir / "Scripts/box.txt", kMsgbox);
    play("dialog 'Make one?' createDummyCG first" + kMark + "wait 500\n" +
             "dialog 'Make two?' createDummyCG second" + kMark + "wait\n",
         "MsgboxScript=\"box.txt\"");
    ASSERT_TRUE(waitForPixel(350, 130, 0xFF0000)) << log();
    clickAt(350, 130); // no
    ASSERT_TRUE(waitForLog("MSGBTN CLICK: RELEASING WAIT_MSGBOXSEL"));
    std::this_thread::sleep_for(800ms); // the box goes, the timed wait passes, the second box opens
    ASSERT_TRUE(waitForPixel(150, 130, 0x00FF00)) << log();
    clickAt(150, 130); // yes
    EXPECT_TRUE(waitFor([&] { return picture("second"); })) << log();
    EXPECT_FALSE(picture("first"));
    requestClose(); // the end-game box: answer yes
    ASSERT_TRUE(waitForPixel(150, 130, 0x00FF00));
    clickAt(150, 130);
    EXPECT_EQ(waitForExit().exitCode, 0);
}

} // namespace
