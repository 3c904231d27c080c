// The backlog's voice-replay button as a player uses it, before and after loading a slot: qlplay plays a
// small game on the test's own display, xdotool turns the wheel and clicks, pixels are read from the window
// and what was heard from OpenAL Soft's wave output.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <SFML/Graphics/Image.hpp>

#include "AudioFixture.h"
#include "PlayedWindow.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using qltest::waitFor;
using qltest::writePicture;

// The voice button of the backlog's first row stands left of the box (its right edge a little before x 60),
// beside that row (y 10 to 30), centred on the row's height.
constexpr int kButtonX = 41, kButtonY = 10;
constexpr unsigned long kRed = 0xFF0000;

class BacklogVoice : public ::testing::Test, protected qltest::PlayedWindow {
protected:
    void SetUp() override {
        qltest::writeFile(
            m_dir / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Voices\" "
            "InitialScript=\"start.txt\" Width=\"640\" Height=\"240\" ApplicationSize=\"Window\" "
            "MsgboxScript=\"\" /><GameSettings sysMasterVolume=\"100\" sysVoiceVolume=\"100\" "
            "sysTextSpeed=\"0\" /></Tessary>\n");
        qltest::writeFile(m_dir / "Scripts/start.txt",
                          "textbox box 10 180 6 600 50 DejaVuSans.ttf 16\n"
                          "textbox log 60 10 9 500 150 DejaVuSans.ttf 16\n"
                          "backlogConfig log knob.png 600 10 100 red.png red.png\n"
                          "useTextbox box\n"
                          "textWaitIcon box knob.png\n"
                          "voice hero hello.wav\n"
                          "\"Hello there.\\c\n"
                          "~quickSave\n"
                          "wait\n"
                          "quickLoad\n");
        writePicture(m_dir / "Images/red.png", sf::Color::Red, 20, 20);
        writePicture(m_dir / "Images/knob.png", sf::Color::White, 10, 10);
        fs::create_directories(m_dir / "Fonts");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir / "Fonts/DejaVuSans.ttf");
        qltest::writeTone(m_dir / "Voices/hello.wav", 0.3, 330);
        qltest::writeFile(m_dir / "alsoft.conf", qltest::waveOutputConf(m_dir / "out.wav"));
    }

    void TearDown() override {
        if (started()) {
            EXPECT_FALSE(close().timedOut);
        }
    }

    void play() {
        unsetenv("ALSOFT_DRIVERS"); // the wave output of alsoft.conf, not the test run's null device
        start(m_dir.path(), "Voices",
              {"QUILLANE_MSGBOX=stderr", "ALSOFT_CONF=" + (m_dir / "alsoft.conf").string()});
    }

    bool buttonShown() { return pixel(kButtonX, kButtonY) == kRed; }
    qltest::WaveData heard() { return qltest::readWave(m_dir / "out.wav"); }

    qltest::TempDir m_dir;
};

TEST_F(BacklogVoice, TheReplayButtonReplaysTheVoiceBeforeAndAfterALoad) {
    play();
    ASSERT_TRUE(waitFor([&] { return fs::exists(m_dir / "SaveData/saveslot-quick.xml"); }));
    std::this_thread::sleep_for(500ms); // the voice has ended
    EXPECT_FALSE(buttonShown()) << "the button stays hidden while the backlog is closed";
    clickAt(300, 120, 4); // wheel up opens the backlog
    ASSERT_TRUE(waitFor([&] { return buttonShown(); })) << "no replay button beside the voiced line";
    clickAt(kButtonX, kButtonY, 1);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(heard().bursts().size(), 2u) << "the voice, then its replay";

    clickAt(300, 120, 5); // wheel down past the end closes it
    ASSERT_TRUE(waitFor([&] { return !buttonShown(); }));
    clickAt(300, 120, 1); // on past the wait: the quick slot is loaded
    ASSERT_TRUE(waitFor([&] { return log().find("LOAD COMPLETE") != std::string::npos; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(buttonShown()) << "after the load the button stays hidden while the backlog is closed";
    clickAt(300, 120, 4);
    EXPECT_TRUE(waitFor([&] { return buttonShown(); })) << "the loaded backlog shows no replay button";
    clickAt(kButtonX, kButtonY, 1);
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(close().timedOut);
    // Loading dropped every sound, so the device closed and the replay after it began a new wave file.
    EXPECT_EQ(heard().bursts().size(), 1u) << "the voice replayed from the loaded backlog";
}

} // namespace
