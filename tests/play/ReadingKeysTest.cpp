// The reading conventions a player's hands expect, tried on a starter game of thirty lines with real X
// input: H hides the message window and a click brings it back on the same page; a right click opens the
// game menu and another closes it on the same page; the menu offers the title screen; Control held reads
// on (read text only, then all text once the settings screen says so, kept in the player's settings file).
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlayedWindow.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::vector<std::string> kEnv = {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=nodevice"};

// Thirty lines, every fifth one narration; each line leaves a mark in the log (a jump to its bookmark).
std::string thirtyLines() {
    std::string story = "character Mina 'Mina'\nbg bg_day.png\n";
    for (int n = 1; n <= 30; ++n) {
        const std::string speaker = n % 5 == 2 ? "" : "Mina ";
        story += std::string(n > 1 ? "~" : "") + "jump l" + std::to_string(n) + "\nbookmark l" +
                 std::to_string(n) + "\n";
        story += speaker + "\"Line number " + std::to_string(n) + ".\n";
    }
    return story + "~jump system/title.txt again\n";
}

std::string mark(int n) {
    return "found bookmark:l" + std::to_string(n) + " (line";
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Places on the 1280x720 starter screen.
constexpr int kFrameX = 60, kFrameY = 620;          // inside the message box frame, beside the text
constexpr int kNameX = 250, kNameY = 475;           // inside the name box's frame, right of the name
constexpr int kPictureX = 640, kPictureY = 300;     // the background, left of the character
constexpr int kStartX = 260, kStartY = 360;         // the title's Start
constexpr int kMenuTitleX = 260, kMenuTitleY = 438; // the game menu's Title
constexpr int kMenuSettingsX = 260, kMenuSettingsY = 294;
constexpr int kYesX = 495, kYesY = 417;         // the message box's Yes
constexpr int kSkipAllX = 515, kSkipAllY = 491; // settings: skip unread text On
constexpr int kMenuSaveX = 260, kMenuSaveY = 150;
constexpr int kSlot0X = 250, kSlot0Y = 200;        // the save screen's first slot
constexpr int kSaveBackX = 1010, kSaveBackY = 670; // the save screen's Back
constexpr int kSettingsBackX = 260, kSettingsBackY = 650;

class ReadingKeys : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path game = m_tmp / "reading";
        const qltest::ProcessResult made = qltest::runProcess(
            {qltest::binPath("qlplay").string(), "--new", game.string(), "--title", "Reading"}, m_tmp.path(),
            kEnv, 60000);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        qltest::writeFile(game / "Scripts/story.txt", thirtyLines());
        m_config = qltest::readFile(game / "Config/Config.xml");
        m_game = game;
        m_window.start(game, "Reading", kEnv, {}, 180000);
    }
    // The game asks before it ends: Yes.
    void TearDown() override {
        if (!m_window.started()) return;
        m_window.requestClose();
        std::this_thread::sleep_for(900ms);
        m_window.clickAt(kYesX, kYesY);
        const qltest::ProcessResult r = m_window.waitForExit();
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    // Waits for the line's mark and for its text to have flowed.
    bool waitForLine(int n) {
        const bool shown = m_window.waitForLog(mark(n));
        std::this_thread::sleep_for(1500ms);
        return shown;
    }
    size_t continues() { return count(m_window.log(), "ExecuteContinueGame::TRIGGER READSCRIPT"); }

    qltest::TempDir m_tmp;
    fs::path m_game;
    std::string m_config;
    qltest::PlayedWindow m_window;
};

} // namespace

TEST_F(ReadingKeys, HideMenuTitleAndControlHeldOnAStarterGameOfThirtyLines) {
    m_window.clickAt(kStartX, kStartY);
    ASSERT_TRUE(waitForLine(1)) << m_window.log();
    const unsigned long nameFrame = m_window.pixel(kNameX, kNameY);
    m_window.clickAt(kPictureX, kPictureY);
    ASSERT_TRUE(waitForLine(2));
    // Narration: no name box, no frame.
    EXPECT_NE(m_window.pixel(kNameX, kNameY), nameFrame);
    m_window.clickAt(kPictureX, kPictureY);
    ASSERT_TRUE(waitForLine(3));
    EXPECT_EQ(m_window.pixel(kNameX, kNameY), nameFrame);
    const unsigned long frame = m_window.pixel(kFrameX, kFrameY);
    const size_t before = continues();

    // H hides the message window (the picture shows through), a click brings it back on the same page.
    m_window.key("h");
    ASSERT_TRUE(m_window.waitForLog("[ReadingKeys] message window hidden"));
    EXPECT_TRUE(qltest::waitFor([&] { return m_window.pixel(kFrameX, kFrameY) != frame; }));
    m_window.clickAt(kPictureX, kPictureY);
    ASSERT_TRUE(m_window.waitForLog("[ReadingKeys] message window shown again"));
    EXPECT_TRUE(m_window.waitForPixel(kFrameX, kFrameY, frame));
    // The middle button hides it too; H shows it again.
    m_window.clickAt(kPictureX, kPictureY, 2);
    EXPECT_TRUE(qltest::waitFor([&] { return m_window.pixel(kFrameX, kFrameY) != frame; }));
    m_window.key("h");
    EXPECT_TRUE(m_window.waitForPixel(kFrameX, kFrameY, frame));

    // A right click opens the game menu, another closes it.
    m_window.clickAt(kPictureX, kPictureY, 3);
    ASSERT_TRUE(m_window.waitForLog("[ReadingKeys] game menu opened: system/gamemenu.txt"));
    EXPECT_TRUE(qltest::waitFor([&] { return m_window.pixel(kFrameX, kFrameY) != frame; }));
    m_window.clickAt(kPictureX, kPictureY, 3);
    ASSERT_TRUE(m_window.waitForLog("[ReadingKeys] game menu closed"));
    EXPECT_TRUE(m_window.waitForPixel(kFrameX, kFrameY, frame));
    // Escape does the same.
    m_window.key("Escape");
    ASSERT_TRUE(qltest::waitFor([&] { return count(m_window.log(), "game menu opened") == 2; }));
    m_window.key("Escape");
    ASSERT_TRUE(qltest::waitFor([&] { return count(m_window.log(), "game menu closed") == 2; }));
    EXPECT_TRUE(m_window.waitForPixel(kFrameX, kFrameY, frame));
    // Still on the same page: none of this read on.
    EXPECT_EQ(continues(), before);
    EXPECT_EQ(m_window.log().find(mark(4)), std::string::npos);

    // The game menu offers the title screen, after a question.
    m_window.clickAt(kPictureX, kPictureY, 3);
    ASSERT_TRUE(qltest::waitFor([&] { return count(m_window.log(), "game menu opened") == 3; }));
    std::this_thread::sleep_for(500ms);
    m_window.clickAt(kMenuTitleX, kMenuTitleY);
    ASSERT_TRUE(m_window.waitForLog("Return to the title screen?"));
    std::this_thread::sleep_for(500ms);
    const size_t titles = count(m_window.log(), "script jump complete. current_script:system/title.txt");
    m_window.clickAt(kYesX, kYesY);
    ASSERT_TRUE(qltest::waitFor([&] {
        return count(m_window.log(), "script jump complete. current_script:system/title.txt") > titles;
    })) << m_window.log();
    std::this_thread::sleep_for(1000ms);

    // Control held for three seconds reads on over read text only: lines 1 to 3 were read, 4 was not.
    m_window.clickAt(kStartX, kStartY);
    ASSERT_TRUE(waitForLine(1));
    m_window.xdotool({"keydown", "--window", m_window.wid(), "Control_L"});
    std::this_thread::sleep_for(3000ms);
    m_window.xdotool({"keyup", "--window", m_window.wid(), "Control_L"});
    ASSERT_TRUE(m_window.waitForLog("[ReadingKeys] Control released"));
    EXPECT_TRUE(m_window.waitForLog("Section not previously read: disabling skip"));
    EXPECT_NE(m_window.log().find(mark(4)), std::string::npos);
    EXPECT_EQ(m_window.log().find(mark(6)), std::string::npos);

    // The settings screen says skip unread text too: kept in the player's settings file, never in
    // Config.xml. Then Control held reads on to the end.
    m_window.clickAt(kPictureX, kPictureY, 3);
    ASSERT_TRUE(qltest::waitFor([&] { return count(m_window.log(), "game menu opened") == 4; }));
    std::this_thread::sleep_for(500ms);
    m_window.clickAt(kMenuSettingsX, kMenuSettingsY);
    std::this_thread::sleep_for(800ms);
    m_window.clickAt(kSkipAllX, kSkipAllY);
    EXPECT_TRUE(qltest::waitFor([&] {
        return qltest::readFile(m_game / "SaveData/settings.xml").find("sysTextSkipMethod=\"0\"") !=
               std::string::npos;
    }));
    EXPECT_EQ(qltest::readFile(m_game / "Config/Config.xml"), m_config);
    // Back from the settings returns to the page: the menu went away when the settings came.
    m_window.clickAt(kSettingsBackX, kSettingsBackY);
    // The settings, then the menu's script under them, ended.
    ASSERT_TRUE(qltest::waitFor([&] {
        const std::string log = m_window.log();
        const size_t settings = log.rfind("final_script:\"system/settings.txt\"");
        return settings != std::string::npos && log.rfind("final_script:\"system/gamemenu.txt\"") > settings;
    }));
    std::this_thread::sleep_for(500ms);
    m_window.xdotool({"keydown", "--window", m_window.wid(), "Control_L"});
    std::this_thread::sleep_for(3000ms);
    m_window.xdotool({"keyup", "--window", m_window.wid(), "Control_L"});
    EXPECT_TRUE(m_window.waitForLog(mark(30))) << m_window.log();
}

// A game's own keyTrigger on H wins; the wheel turned down reads on; a save from the game menu keeps the
// line as shown; F12 writes screenshots into the player's data folder and says where once; F11 switches to
// full screen and back.
TEST_F(ReadingKeys, AGamesBindingWinsTheWheelReadsOnASlotKeepsItsLineAndTheWindowKeys) {
    qltest::writeFile(m_game / "Scripts/story.txt", "keyTrigger h var pressed = 1\n" + thirtyLines());
    m_window.clickAt(kStartX, kStartY);
    ASSERT_TRUE(waitForLine(1)) << m_window.log();
    m_window.key("h");
    EXPECT_TRUE(m_window.waitForLog("trigger:'h' exists"));
    m_window.clickAt(kPictureX, kPictureY, 5); // the wheel turned down
    EXPECT_TRUE(waitForLine(2));
    EXPECT_EQ(m_window.log().find("[ReadingKeys] message window hidden"), std::string::npos);

    // The game menu's Save: the slot keeps its date and the line as shown, which the save screens show.
    m_window.clickAt(kPictureX, kPictureY, 3);
    ASSERT_TRUE(m_window.waitForLog("[ReadingKeys] game menu opened"));
    std::this_thread::sleep_for(500ms);
    m_window.clickAt(kMenuSaveX, kMenuSaveY);
    std::this_thread::sleep_for(800ms);
    m_window.clickAt(kSlot0X, kSlot0Y);
    const fs::path slot = m_game / "SaveData/saveslot0.xml";
    EXPECT_TRUE(qltest::waitFor([&] {
        return qltest::readFile(slot).find("saveCurText=\"Line number 2.\"") != std::string::npos;
    })) << qltest::readFile(slot);
    EXPECT_NE(qltest::readFile(slot).find("saveDate=\""), std::string::npos);
    m_window.clickAt(kSaveBackX, kSaveBackY);
    ASSERT_TRUE(m_window.waitForLog("final_script:\"system/menu.txt\""));
    std::this_thread::sleep_for(500ms);

    m_window.key("F12");
    m_window.key("F12");
    ASSERT_TRUE(qltest::waitFor([&] { return count(m_window.log(), "[Screenshot] wrote ") == 2; }));
    int shots = 0;
    for (const fs::directory_entry& shot : fs::directory_iterator(m_game / "Screenshots")) {
        sf::Image image;
        EXPECT_TRUE(image.loadFromFile(shot.path().string())) << shot.path();
        EXPECT_EQ(image.getSize(), sf::Vector2u(1280, 720));
        ++shots;
    }
    EXPECT_EQ(shots, 2);

    m_window.key("F11");
    ASSERT_TRUE(m_window.waitForLog("configuring window as: Fullscreen mode"));
    // Full screen is a new window of the same title; F11 there goes back to a window.
    std::this_thread::sleep_for(1000ms);
    // The window of that title other than the one before (the old one may still be listed for a moment).
    const auto newWindow = [&](const std::string& before) {
        std::string found;
        qltest::waitFor([&] {
            const qltest::ProcessResult r = qltest::runProcess(
                {"/usr/bin/xdotool", "search", "--name", "Reading -Quillane"}, m_tmp.path(), {}, 10000);
            std::istringstream ids(r.out);
            for (std::string id; std::getline(ids, id);)
                if (!id.empty() && id != before) found = id;
            return !found.empty();
        });
        return found;
    };
    const std::string full = newWindow(m_window.wid());
    ASSERT_FALSE(full.empty());
    m_window.xdotool({"key", "--window", full, "F11"});
    ASSERT_TRUE(
        qltest::waitFor([&] { return count(m_window.log(), "configuring window as: Window mode") >= 2; }));
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(count(m_window.log(), "configuring window as: Fullscreen mode"), 1u);
    const std::string again = newWindow(full);
    ASSERT_FALSE(again.empty());
    m_window.probe().requestClose(std::stoul(again));
    std::this_thread::sleep_for(900ms);
    m_window.xdotool(
        {"mousemove", "--window", again, std::to_string(kYesX), std::to_string(kYesY), "click", "1"});
    const qltest::ProcessResult r = m_window.waitForExit();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(count(r.err, "qlplay: screenshots (F12) go to "), 1u) << r.err;
}
