// Rolling back as a player does it: qlplay plays a small game under the test's display, xdotool clicks and
// turns the wheel. What the window shows is read back and compared with what the same pages showed before;
// the game's state is read from a quick save made by a key.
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

// Three pages (the second adds to a variable, changes the background and starts the music), a choice of
// two routes. The wheel turned up and a button roll back; s saves the quick slot.
const char* const kScript = "keyTrigger wheel.up rollback\n"
                            "keyTrigger s quickSave\n"
                            "sysButton back choice.png 500 190 9 rollback\n"
                            "var count = 1\n"
                            "bg blue.png\n"
                            "textbox box 20 20 5 600 60 DejaVuSans.ttf 24\n"
                            "useTextbox box\n"
                            "textAutoWait on\n"
                            "\"Page one.\n"
                            "~var count += 1\n"
                            "bg red.png\n"
                            "bgm theme.ogg repeat\n"
                            "\"Page two.\n"
                            "\"Page three.\n"
                            "~button left choice.png 40 150 8 jump routeA\n"
                            "button right choice.png 340 150 8 jump routeB\n"
                            "wait buttonSelect\n"
                            "bookmark routeA\n"
                            "\"Route A.\n"
                            "~wait buttonSelect\n"
                            "bookmark routeB\n"
                            "\"Route B.\n"
                            "~wait buttonSelect\n";

// The same kind of game with every line shown by a called helper, as authors write one: the helper's
// dialogue line is the page, in a new parser for each line. l loads the quick slot.
const char* const kHelper = "bookmark say _speaker _speech\n"
                            "var backlogName = _speaker\n"
                            "\"{{_speaker}}: {{_speech}}\n"
                            "~script_fin\n";
const char* const kHelperScript = "keyTrigger wheel.up rollback\n"
                                  "keyTrigger s quickSave\n"
                                  "keyTrigger l quickLoad\n"
                                  "bg blue.png\n"
                                  "textbox box 20 20 5 600 60 DejaVuSans.ttf 24\n"
                                  "useTextbox box\n"
                                  "textAutoWait on\n"
                                  "script lib.txt say Mina 'Line one.'\n"
                                  "script lib.txt say Ren 'Line two.'\n"
                                  "bg red.png\n"
                                  "script lib.txt say Mina 'Line three.'\n"
                                  "script lib.txt say Ren 'Line four.'\n"
                                  "script lib.txt say Mina 'Line five.'\n"
                                  "wait buttonSelect\n";

using Pixels = std::vector<unsigned long>;

class RollbackPlay : public ::testing::Test, protected qltest::PlayedWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kFont)) << "fonts-dejavu-core is needed";
        const fs::path dir = m_dir.path();
        qltest::writeFile(
            dir / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"RollbackGame\" "
            "InitialScript=\"start.txt\" Width=\"640\" Height=\"240\" ApplicationSize=\"Window\" "
            "CommandFile=\"commands.xml\" /><GameSettings sysTextSpeed=\"0\" sysAutoWait=\"60000\" "
            "/></Tessary>\n");
        qltest::writeFile(dir / "Config/commands.xml",
                          "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions>"
                          "<option name=\"buttonSelect\" custom=\"buttonSelect\" />"
                          "<option name=\"repeat\" custom=\"repeat\" />"
                          "</CmdOptions></Keywords></ScriptStrings>\n");
        qltest::writeFile(dir / "Scripts/start.txt", script());
        qltest::writeFile(dir / "Scripts/lib.txt", kHelper);
        fs::create_directories(dir / "Images");
        const auto picture = [&](const char* name, unsigned w, unsigned h, sf::Color colour) {
            sf::Image image;
            image.create(w, h, colour);
            ASSERT_TRUE(image.saveToFile((dir / "Images" / name).string()));
        };
        picture("blue.png", 640, 240, sf::Color(0, 0, 200));
        picture("red.png", 640, 240, sf::Color(200, 0, 0));
        picture("choice.png", 120, 40, sf::Color(0, 200, 0));
        fs::create_directories(dir / "Fonts");
        fs::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf");
        fs::create_directories(dir / "BGM");
        fs::copy_file(fs::path(QUILLANE_SOURCE_DIR) / "examples/demo/BGM/theme.ogg", dir / "BGM/theme.ogg");

        start(dir, "RollbackGame", {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"}, {}, 90000);
    }

    virtual const char* script() const { return kScript; }

    void TearDown() override {
        if (started()) {
            EXPECT_FALSE(close().timedOut);
        }
    }

    void mouse(int x, int y, const char* button) {
        xdotool({"mousemove", "--window", wid(), std::to_string(x), std::to_string(y), "click", button});
    }
    void readOn() { mouse(320, 120, "1"); }
    void rollBack() { mouse(320, 120, "4"); }

    // The presented pixels of the whole window.
    Pixels screen() {
        XImage* image = XGetImage(probe().display(), window(), 0, 0, 640, 240, AllPlanes, ZPixmap);
        Pixels out;
        if (!image) return out;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 640; ++x)
                out.push_back(XGetPixel(image, x, y) & 0xFFFFFFu);
        XDestroyImage(image);
        return out;
    }
    // The window once it has stopped changing (and differs from what it showed before, when given).
    Pixels settled(const Pixels& before = {}) {
        Pixels last = screen();
        const auto end = Clock::now() + 5s;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(150ms);
            Pixels now = screen();
            if (now == last && now != before) return now;
            last = std::move(now);
        }
        return last;
    }
    // Waits until the window shows exactly what it showed before.
    bool shows(const Pixels& expected) {
        const auto end = Clock::now() + 5s;
        while (Clock::now() < end) {
            if (screen() == expected) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // The quick slot saved now, by its key.
    std::string quickSave() {
        const fs::path slot = m_dir.path() / "SaveData/saveslot-quick.xml";
        fs::remove(slot);
        xdotool({"key", "--window", wid(), "s"});
        const auto end = Clock::now() + 5s;
        while (Clock::now() < end && !fs::exists(slot))
            std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_for(200ms);
        return qltest::readFile(slot);
    }
    static bool has(const std::string& text, const std::string& what) {
        return text.find(what) != std::string::npos;
    }

    qltest::TempDir m_dir;
};

TEST_F(RollbackPlay, WheelAndButtonStepBackPagesAndAChoiceIsMadeAgain) {
    const Pixels page1 = settled();
    readOn();
    const Pixels page2 = settled(page1);
    readOn();
    const Pixels page3 = settled(page2);
    ASSERT_NE(page2, page3);
    const std::string atPage3 = quickSave();
    ASSERT_TRUE(has(atPage3, "var_name=\"count\" var_val=\"2\"")) << atPage3;
    ASSERT_TRUE(has(atPage3, "playFilename=\"theme.ogg\"")) << "the music plays from page 2\n" << atPage3;

    mouse(560, 210, "1"); // the button
    EXPECT_TRUE(shows(page2)) << "one step back shows page 2 as it was";
    rollBack();
    EXPECT_TRUE(shows(page1)) << "two steps back show page 1 as it was";
    const std::string atPage1 = quickSave();
    EXPECT_TRUE(has(atPage1, "saveCurText=\"Page one.\"")) << atPage1;
    EXPECT_TRUE(has(atPage1, "var_name=\"count\" var_val=\"1\"")) << atPage1;
    EXPECT_FALSE(has(atPage1, "playFilename=\"theme.ogg\"")) << "no music on page 1\n" << atPage1;

    readOn();
    EXPECT_TRUE(shows(page2)) << "reading on shows page 2 again";
    readOn();
    EXPECT_TRUE(shows(page3)) << "and page 3";
    readOn();
    const Pixels choice = settled(page3);
    mouse(100, 170, "1"); // the left button: route A
    settled(choice);
    EXPECT_TRUE(has(quickSave(), "saveCurText=\"Route A.\""));
    rollBack();
    EXPECT_TRUE(shows(choice)) << "one step back shows the choice again";
    mouse(400, 170, "1"); // the right button this time
    settled(choice);
    const std::string routeB = quickSave();
    EXPECT_TRUE(has(routeB, "saveCurText=\"Route B.\"")) << routeB;
    EXPECT_TRUE(has(routeB, "var_name=\"count\" var_val=\"2\"")) << routeB;
}

class HelperRollbackPlay : public RollbackPlay {
protected:
    const char* script() const override { return kHelperScript; }
};

// Rollback counts pages, not lines or scripts, and a slot saved on a helper's line loads on that line.
TEST_F(HelperRollbackPlay, PagesFromACalledHelperRollBackAndLoadOneByOne) {
    const Pixels line1 = settled();
    readOn();
    const Pixels line2 = settled(line1);
    readOn();
    const Pixels line3 = settled(line2);
    ASSERT_NE(line1, line2);
    ASSERT_NE(line2, line3);
    rollBack();
    EXPECT_TRUE(shows(line2)) << "one step back from line 3 shows line 2";
    rollBack();
    EXPECT_TRUE(shows(line1)) << "and one more line 1";
    readOn();
    EXPECT_TRUE(shows(line2)) << "reading on shows line 2 again";
    readOn();
    EXPECT_TRUE(shows(line3)) << "and line 3";

    const std::string saved = quickSave();
    EXPECT_TRUE(has(saved, "<scriptVar name=\"_speech\" value=\"Line three.\" />")) << saved;
    readOn();
    const Pixels line4 = settled(line3);
    readOn();
    settled(line4);
    xdotool({"key", "--window", wid(), "l"});
    EXPECT_TRUE(shows(line3)) << "the quick load shows line 3, where it was saved";
    readOn();
    EXPECT_TRUE(shows(line4)) << "and reading on shows line 4";
    EXPECT_TRUE(has(log(), "LOAD COMPLETE")) << log();
    EXPECT_FALSE(has(log(), "refused")) << log();
}

} // namespace
