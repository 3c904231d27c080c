// Self-voicing as a player hears it: qlplay plays a small game on the test's own display, xdotool presses V
// and clicks, and what was said is read back from OpenAL Soft's wave output and debug.txt.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <SFML/Graphics/Image.hpp>

#include "AudioFixture.h"
#include "PlayedWindow.h"
#include "commands/CmdHandlers.h"
#include "speech/SelfVoicing.h"

using qltest::AudioFixture;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

class SelfVoicing : public ::testing::Test, protected qltest::PlayedWindow {
protected:
    // The game: a text box, a short beep that opens the audio output (the wave file's start), then script.
    void makeGame(const std::string& settings, const std::string& script) {
        qltest::writeFile(
            m_dir / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Voicing\" "
            "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
            "MsgboxScript=\"\" CommandFile=\"commands.xml\" /><GameSettings "
            "sysMasterVolume=\"100\" sysVoiceVolume=\"100\" sysSfxVolume=\"100\" "
            "sysTextSpeed=\"0\" " +
                settings + " /></Tessary>\n");
        std::string keywords = qltest::kAudioKeywords;
        keywords.insert(keywords.find("<CmdOptions>") + 12,
                        "<option name=\"buttonSelect\" custom=\"buttonSelect\" />");
        qltest::writeFile(m_dir / "Config/commands.xml",
                          "<?xml version=\"1.0\"?>\n<ScriptStrings>" + keywords + "</ScriptStrings>\n");
        qltest::writeFile(m_dir / "Scripts/start.txt",
                          "textbox box 10 180 6 300 50 DejaVuSans.ttf 16\n"
                          "useTextbox box\nsoundEffect beep beep.wav\nwait 700\n" +
                              script);
        fs::create_directories(m_dir / "Fonts");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir / "Fonts/DejaVuSans.ttf");
        for (const char* file : {"SFX/beep.wav", "Voices/hello.wav"})
            qltest::writeTone(m_dir / file, 0.2);
        qltest::writeFile(m_dir / "alsoft.conf", qltest::waveOutputConf(m_dir / "out.wav"));
    }

    void TearDown() override {
        if (started()) {
            EXPECT_FALSE(PlayedWindow::close().timedOut);
        }
    }

    void play(const std::vector<std::string>& env = {}) {
        unsetenv("ALSOFT_DRIVERS"); // the wave output of alsoft.conf, not the test run's null device
        std::vector<std::string> all = {"QUILLANE_MSGBOX=stderr",
                                        "ALSOFT_CONF=" + (m_dir / "alsoft.conf").string()};
        all.insert(all.end(), env.begin(), env.end());
        start(m_dir.path(), "Voicing", all);
    }

    // Closes the window and waits for qlplay to end, so the wave file is complete.
    void close() { EXPECT_FALSE(PlayedWindow::close().timedOut); }

    void click() { clickAt(160, 100); }
    bool waitForLog(const std::string& text, size_t times = 1, std::chrono::milliseconds timeout = 10000ms) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        do {
            if (count(log(), text) >= times) return true;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    // The log of the last play, with or without a window.
    std::string log() { return qltest::readFile(m_dir / "debug.txt"); }
    std::string config() { return qltest::readFile(m_dir / "Config/Config.xml"); }
    qltest::WaveData heard() { return qltest::readWave(m_dir / "out.wav"); }
    // The loudness of everything after the opening beep.
    double afterBeep() {
        const qltest::WaveData w = heard();
        const auto bursts = w.bursts();
        if (bursts.empty()) return -1;
        return w.rms(bursts.front().second + 0.2, w.seconds());
    }

    qltest::TempDir m_dir;
};

struct Case {
    const char* name;
    const char* settings;
    const char* line;
    const char* said; // the log line of what is said; null: nothing is said
    // The line is spoken by a declared character reading in German, not set with backlogName.
    bool character = false;
};

const char* const kLineShown = "PUSH NEW LINE";

const Case kCases[] = {
    {"English", "selfVoicing=\"on\"", "Good morning. This line is read aloud.",
     "(selfVoicing) says [en] Mina. Good morning. This line is read aloud."},
    {"Japanese", "selfVoicing=\"on\"", "おはようございます。きょうはいいてんきですね。",
     "(selfVoicing) says [ja] Mina. おはようございます。きょうはいいてんきですね。"},
    {"Off", "", "Good morning. This line is read aloud.", nullptr},
    {"CharacterLanguage", "selfVoicing=\"on\"", "Guten Morgen. Diese Zeile wird vorgelesen.",
     "(selfVoicing) says [de] Mina Sato. Guten Morgen. Diese Zeile wird vorgelesen.", true},
};

class SelfVoicingLines : public SelfVoicing, public ::testing::WithParamInterface<Case> {};

TEST_P(SelfVoicingLines, ALineIsHeardOnlyWithSelfVoicingOn) {
    const Case& c = GetParam();
    makeGame(c.settings, std::string(c.character ? "character Mina 'Mina Sato' language=de\nMina \""
                                                 : "var backlogName = 'Mina'\n\"") +
                             c.line + "\n~wait\n");
    play();
    ASSERT_TRUE(waitForLog(kLineShown));
    std::this_thread::sleep_for(3000ms); // the line takes about two seconds to say
    close();
    const std::string text = log();
    const double level = afterBeep();
    ASSERT_GE(level, 0) << "the beep that opens the output was not heard";
    if (c.said) {
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_GT(level, 0.02) << "the line was not heard";
    } else {
        // Off by default: nothing of it is loaded, logged or heard.
        EXPECT_EQ(text.find("selfVoicing"), std::string::npos) << text;
        EXPECT_EQ(text.find("libQuillaneSpeech"), std::string::npos);
        EXPECT_LT(level, 0.001);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, SelfVoicingLines, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Key V and the selfVoicing command switch it and keep the choice in Config.xml; a line with a recorded voice
// is left to the voice; a message box's question is read.
TEST_F(SelfVoicing, KeyAndCommandSwitchItAndARecordedVoiceWins) {
    makeGame("",
             "\"Not read: self-voicing is off.\n~wait\nvoice hero hello.wav\n\"A line with its own voice.\n"
             "~wait\n\"A line read aloud.\n~wait\nselfVoicing off\n\"Off again.\n~wait\n");
    play();
    ASSERT_TRUE(waitForLog(kLineShown));
    key("v");
    ASSERT_TRUE(waitForLog("(selfVoicing) says [en] Self-voicing on"));
    EXPECT_NE(config().find("selfVoicing=\"on\""), std::string::npos)
        << "the choice is kept for the next start";
    std::this_thread::sleep_for(1500ms);
    click();
    ASSERT_TRUE(waitForLog("(selfVoicing) the line is left to its recorded voice"));
    std::this_thread::sleep_for(500ms);
    click();
    ASSERT_TRUE(waitForLog("(selfVoicing) says [en] A line read aloud."));
    std::this_thread::sleep_for(2500ms);
    click();
    ASSERT_TRUE(waitForLog("(selfVoicing) off"));
    std::this_thread::sleep_for(300ms);
    close();
    const std::string text = log();
    EXPECT_EQ(text.find("says [en] Not read"), std::string::npos);
    EXPECT_EQ(text.find("says [en] A line with its own voice"), std::string::npos);
    EXPECT_EQ(text.find("says [en] Off again"), std::string::npos);
    EXPECT_NE(config().find("selfVoicing=\"off\""), std::string::npos);
    EXPECT_GT(afterBeep(), 0.02);
}

// The keyboard focus hands over the caption of each button it moves to.
TEST_F(SelfVoicing, TheFocusedButtonsCaptionIsSaid) {
    makeGame("selfVoicing=\"on\"", "button stay pic.png pic.png 20 20 5 jump chosen\n"
                                   "button walk pic.png pic.png 200 20 5 jump chosen\n"
                                   "btnText stay DejaVuSans.ttf 16 \"Stay here\n"
                                   "btnText walk DejaVuSans.ttf 16 \"Go for a walk\n"
                                   "wait buttonSelect\nbookmark chosen\nwait\n");
    sf::Image picture;
    picture.create(100, 60, sf::Color::Red);
    fs::create_directories(m_dir / "Images");
    ASSERT_TRUE(picture.saveToFile((m_dir / "Images/pic.png").string()));
    play();
    ASSERT_TRUE(waitForLog("[ExecuteWait] WAIT for: buttonSelect"));
    key("Tab");
    EXPECT_TRUE(waitForLog("(selfVoicing) says [en] Stay here"));
    std::this_thread::sleep_for(300ms);
    key("Tab");
    EXPECT_TRUE(waitForLog("(selfVoicing) says [en] Go for a walk"));
    std::this_thread::sleep_for(1200ms);
    close();
    EXPECT_GT(afterBeep(), 0.02);
}

// Without a sound device self-voicing says so once, still logs what it would have said, and the game goes on
// silently to its end.
TEST_F(SelfVoicing, WithoutASoundDeviceItSaysSoOnceAndTheGameGoesOn) {
    makeGame("selfVoicing=\"on\"", "\"One.\n~wait 200\n\"Two.\n~wait 200\n\"The end.\n");
    std::vector<std::string> argv = {qltest::binPath("qlplay").string(), "--autoplay", "--max-seconds", "30"};
    const qltest::ProcessResult r =
        qltest::runProcess(argv, m_dir.path(), {"ALSOFT_DRIVERS=nodevice", "QUILLANE_MSGBOX=stderr"}, 60000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string text = log();
    EXPECT_EQ(count(text, "(selfVoicing) no audio device: nothing is spoken"), 1u) << text;
    for (const char* line : {"says [en] One.", "says [en] Two.", "says [en] The end."})
        EXPECT_EQ(count(text, std::string("(selfVoicing) ") + line), 1u) << line << "\n" << text;
    EXPECT_EQ(count(text, kLineShown), 3u);
    EXPECT_NE((r.out + r.err).find("the script reached its end"), std::string::npos) << r.out << r.err;
}

} // namespace

namespace {

// Seconds of the output louder than silence, in 50 ms windows.
double loudSeconds(const qltest::WaveData& w) {
    double loud = 0;
    for (double at = 0; at + 0.05 <= w.seconds(); at += 0.05)
        if (w.rms(at, at + 0.05) > 0.01) loud += 0.05;
    return loud;
}

bool waitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    return done();
}

} // namespace

// What the keyboard focus and the message box hand over, and a new thing to say cutting off the old one.
TEST_F(AudioFixture, FocusCaptionsAndMessageBoxesAreSaidAndCutOffWhatWasBeingSaid) {
    makeAudioGame();
    listen();
    script("msgbox.txt", "wait\n");
    start(L"wait\n");
    vars().msgboxScript = L"msgbox.txt";
    qle::speech::setSelfVoicing(true);
    const std::wstring longLine =
        L"A long line that would take about six seconds to say, if nothing came after it "
        L"and cut it off before its end.";
    qle::speech::speakLine(L"Mina", longLine);
    ASSERT_TRUE(waitUntil([] { return qle::speech::speakingStartedAt().time_since_epoch().count() != 0; }));
    std::this_thread::sleep_for(400ms);
    qle::speech::speakFocusCaption(L"Start");
    std::this_thread::sleep_for(1000ms);
    qle::MessageBoxState box;
    box.kind = qle::MessageBoxKind::dialog;
    box.question = L"Quit now?";
    qle::CmdHandlers::openMessageBox(qle::currentGame(), box);
    EXPECT_TRUE(qle::speech::speaking());
    ASSERT_TRUE(waitUntil([] { return !qle::speech::speaking(); })) << "speaking never ended";
    qle::speech::stopSpeaking();
    const qltest::WaveData w = heard();
    const std::string text = log();
    EXPECT_NE(text.find("(selfVoicing) says [en] Mina. A long line"), std::string::npos) << text;
    EXPECT_NE(text.find("(selfVoicing) says [en] Start"), std::string::npos);
    EXPECT_NE(text.find("(selfVoicing) says [en] Quit now?"), std::string::npos);
    // The long line alone takes about six seconds: cut off after 0.4 s, with "Start" and the question after
    // it, not much more than two seconds are heard.
    EXPECT_GT(loudSeconds(w), 0.8);
    EXPECT_LT(loudSeconds(w), 3.0);
}

// The starter game's settings screen has the switch: On says so and is kept in the player's settings file
// (SaveData/settings.xml), not in Config.xml.
TEST(SelfVoicingStarter, TheSettingsScreenSwitchesItOn) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "starter";
    unsetenv("ALSOFT_DRIVERS");
    const std::vector<std::string> env = {"QUILLANE_MSGBOX=stderr", "ALSOFT_DRIVERS=null"};
    const qltest::ProcessResult made =
        qltest::runProcess({qltest::binPath("qlplay").string(), "--new", game.string(), "--title", "Spoken"},
                           tmp.path(), env, 60000);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(qltest::readFile(game / "Config/Config.xml").find("selfVoicing=\"off\""), std::string::npos);
    qltest::PrivateDisplay display;
    qltest::X11Probe x;
    ASSERT_TRUE(x.ok()) << "needs a display (run under xvfb-run)";
    const std::vector<std::string> argv = {qltest::binPath("qlplay").string()};
    auto process = std::async(std::launch::async, [=] { return qltest::runProcess(argv, game, env, 60000); });
    const Window window = x.waitForWindow("Spoken -Quillane 1.0.3");
    ASSERT_NE(window, 0u);
    const auto click = [&](int px, int py) {
        std::this_thread::sleep_for(900ms);
        const qltest::ProcessResult r =
            qltest::runProcess({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window),
                                std::to_string(px), std::to_string(py), "click", "1"},
                               tmp.path(), {}, 10000);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    click(130, 510); // Settings
    click(515, 551); // Self-voicing: On
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (qltest::readFile(game / "SaveData/settings.xml").find("selfVoicing=\"on\"") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    x.requestClose(window);
    click(470, 415); // Yes: the game asks before it ends
    EXPECT_FALSE(process.get().timedOut);
    EXPECT_NE(qltest::readFile(game / "SaveData/settings.xml").find("selfVoicing=\"on\""), std::string::npos);
    EXPECT_NE(qltest::readFile(game / "Config/Config.xml").find("selfVoicing=\"off\""), std::string::npos);
    EXPECT_NE(qltest::readFile(game / "debug.txt").find("(selfVoicing) says [en] Self-voicing on"),
              std::string::npos);
}
