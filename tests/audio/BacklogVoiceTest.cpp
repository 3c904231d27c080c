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

#include "../host/X11Probe.h"
#include "AudioFixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

void writePicture(const fs::path& file, sf::Color colour, unsigned w, unsigned h) {
    sf::Image image;
    image.create(w, h, colour);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.saveToFile(file.string()));
}

// The voice button of the backlog's first row stands left of the box (its right edge a little before x 60),
// beside that row (y 10 to 30), centred on the row's height.
constexpr int kButtonX = 41, kButtonY = 10;
constexpr unsigned long kRed = 0xFF0000;

class BacklogVoice : public ::testing::Test {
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
        fs::create_directories(m_dir / "Voices");
        const auto r = qltest::runProcess({"/usr/bin/sox", "-n", "-r", "44100", "-c", "1", "-b", "16",
                                           (m_dir / "Voices/hello.wav").string(), "synth", "0.3", "sine",
                                           "330", "vol", "0.5"},
                                          m_dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        qltest::writeFile(m_dir / "alsoft.conf",
                          "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 44100\n"
                          "sample-type = int16\n[wave]\nfile = " +
                              (m_dir / "out.wav").string() + "\n");
    }

    void TearDown() override {
        if (!m_process.valid()) return;
        if (m_window) m_x.requestClose(m_window);
        EXPECT_FALSE(m_process.get().timedOut);
    }

    void play() {
        ASSERT_TRUE(m_x.ok()) << "needs Xvfb";
        const std::vector<std::string> argv = {qltest::binPath("qlplay").string()};
        const fs::path cwd = m_dir.path();
        unsetenv("ALSOFT_DRIVERS"); // the wave output of alsoft.conf, not the test run's null device
        const std::vector<std::string> env = {"QUILLANE_MSGBOX=stderr",
                                              "ALSOFT_CONF=" + (m_dir / "alsoft.conf").string()};
        m_process = std::async(std::launch::async, [=] { return qltest::runProcess(argv, cwd, env, 60000); });
        m_window = m_x.waitForWindow("Voices -Quillane 1.0.3");
        ASSERT_NE(m_window, 0u) << "qlplay showed no window";
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        const qltest::ProcessResult r = qltest::runProcess(args, m_dir.path(), {}, 10000);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    void mouse(int x, int y, const char* button) {
        xdotool({"mousemove", "--window", std::to_string(m_window), std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(100ms);
        xdotool({"click", button});
    }
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        do {
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    std::string log() { return qltest::readFile(m_dir / "debug.txt"); }
    bool buttonShown() { return (m_x.pixel(m_window, kButtonX, kButtonY) & 0xFFFFFFu) == kRed; }
    qltest::WaveData heard() { return qltest::readWave(m_dir / "out.wav"); }

    qltest::TempDir m_dir;
    qltest::PrivateDisplay m_display;
    qltest::X11Probe m_x;
    std::future<qltest::ProcessResult> m_process;
    Window m_window = 0;
};

TEST_F(BacklogVoice, TheReplayButtonReplaysTheVoiceBeforeAndAfterALoad) {
    play();
    ASSERT_TRUE(waitFor([&] { return fs::exists(m_dir / "SaveData/saveslot-quick.xml"); }));
    std::this_thread::sleep_for(500ms); // the voice has ended
    EXPECT_FALSE(buttonShown()) << "the button stays hidden while the backlog is closed";
    mouse(300, 120, "4"); // wheel up opens the backlog
    ASSERT_TRUE(waitFor([&] { return buttonShown(); })) << "no replay button beside the voiced line";
    mouse(kButtonX, kButtonY, "1");
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(heard().bursts().size(), 2u) << "the voice, then its replay";

    mouse(300, 120, "5"); // wheel down past the end closes it
    ASSERT_TRUE(waitFor([&] { return !buttonShown(); }));
    mouse(300, 120, "1"); // on past the wait: the quick slot is loaded
    ASSERT_TRUE(waitFor([&] { return log().find("LOAD COMPLETE") != std::string::npos; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(buttonShown()) << "after the load the button stays hidden while the backlog is closed";
    mouse(300, 120, "4");
    EXPECT_TRUE(waitFor([&] { return buttonShown(); })) << "the loaded backlog shows no replay button";
    mouse(kButtonX, kButtonY, "1");
    std::this_thread::sleep_for(700ms);
    m_x.requestClose(m_window);
    m_window = 0;
    EXPECT_FALSE(m_process.get().timedOut);
    // Loading dropped every sound, so the device closed and the replay after it began a new wave file.
    EXPECT_EQ(heard().bursts().size(), 1u) << "the voice replayed from the loaded backlog";
}

} // namespace
