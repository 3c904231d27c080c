// Playing on a machine without a sound device (OpenAL Soft with no backend: ALSOFT_DRIVERS=nodevice, the same
// on every machine). The game plays silently: music, voices and sound effects keep their course on the
// engine's clock (auto reading waits for a voice, a piece ends or loops), a movie runs on the wall clock and
// ends, the player is told once, and nothing floods the log or memory.
//
// OpenAL reads ALSOFT_DRIVERS once per process; these tests set it first thing, which holds because CTest
// runs every test in a process of its own.
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "../common/StderrCapture.h"
#include "AudioFixture.h"
#include "entities/AudioOps.h"
#include "entities/EntityRegistry.h"
#include "entities/Music.h"
#include "entities/Sound.h"
#include "play/AutoRead.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWarning = "no audio device: sound is off";

qle::NMusic* music() {
    return static_cast<qle::NMusic*>(qle::getEntityWithNType(qle::currentGame(), qle::NTYPE_BGM).get());
}
qle::NSound* sound(const std::wstring& name) {
    return static_cast<qle::NSound*>(qle::getEntityWithName(qle::currentGame(), name, false).get());
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// Resident memory of this process in kB (VmRSS of /proc/self/status).
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

class NoDevice : public qltest::AudioFixture {
protected:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "nodevice", 1); }
    // The engine's clock, stepped by the test.
    void stepClock() {
        qle::platform::setClockForTesting([this] { return m_now; });
    }
    void at(int64_t ms) {
        m_now = ms;
        qle::updateLayeredEntities(qle::currentGame());
    }
    int64_t m_now = 1000000;
};

// A device that is lost as soon as it plays: OpenAL Soft's wave output writing to /dev/full fails its
// first write and reports the device disconnected, as an unplugged card or a sound server that went away.
class LostDevice : public NoDevice {
protected:
    void SetUp() override {
        unsetenv("ALSOFT_DRIVERS");
        qltest::writeFile(m_dir / "alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = /dev/full\n");
        setenv("ALSOFT_CONF", (m_dir / "alsoft.conf").string().c_str(), 1);
    }
};

} // namespace

TEST_F(NoDevice, MusicVoicesAndSoundsKeepTheirCourseSilently) {
    qltest::StderrCapture err;
    makeAudioGame();
    tone("BGM/loop.wav", 0.5);
    tone("BGM/once.wav", 0.5, 220);
    tone("SFX/door.wav", 0.3);
    tone("Voices/line.wav", 0.8);
    stepClock();
    start(L"bgm loop.wav repeat\nsoundEffect door door.wav\nvoice hero line.wav\nwait\nnext\n");
    vars().sysMasterVolume = 80;
    vars().sysSfxVolume = 50;
    vars().sysAutoWait = 0;
    readUntilStopped();
    ASSERT_EQ(main()->getState(), qle::PARSE_FIN);
    at(m_now);
    ASSERT_NE(music(), nullptr);
    EXPECT_TRUE(music()->isPlaying());
    EXPECT_TRUE(sound(L"door")->isPlaying());
    EXPECT_EQ(sound(L"door")->getColour().a, 40) << "the volume still travels in the alpha";
    EXPECT_TRUE(qle::voicePlaying(qle::currentGame()));

    at(m_now + 400); // 0.4 s: the effect (0.3 s) ended, the voice (0.8 s) speaks on
    EXPECT_FALSE(sound(L"door")->isPlaying());
    EXPECT_TRUE(sound(L"door")->isHidden()) << "a finished effect counts as gone";
    qle::play::applyAutoRead(qle::currentGame(), vars());
    EXPECT_EQ(main()->getState(), qle::PARSE_FIN) << "auto reading waits for the voice";

    at(m_now + 500); // 0.9 s: the voice ended; the looping music (0.5 s) plays on
    EXPECT_FALSE(qle::voicePlaying(qle::currentGame()));
    EXPECT_TRUE(music()->isPlaying()) << "a repeated piece loops";
    qle::play::applyAutoRead(qle::currentGame(), vars());
    EXPECT_EQ(main()->getState(), qle::PARSE_CONT) << "once the voice ended, auto reading goes on";

    ASSERT_TRUE(qle::playMusic(qle::currentGame(), L"once.wav", false));
    at(m_now);
    EXPECT_TRUE(music()->isPlaying());
    at(m_now + 300);
    EXPECT_TRUE(music()->getCurActiveState().playing);
    at(m_now + 300);
    at(m_now + 3500); // past its end, and past the 3 s after which a piece that never started is tried again
    EXPECT_FALSE(music()->isPlaying());
    EXPECT_FALSE(music()->getCurActiveState().playing) << "a piece without repeat ends and stays ended";

    const std::string text = log();
    EXPECT_EQ(count(text, std::string("WARNING. ") + kWarning), 1u) << text;
    EXPECT_EQ(count(text, "does not start"), 0u) << "silent music is not a music that fails";
    EXPECT_EQ(count(text, "OpenAL error"), 0u) << text;
    EXPECT_EQ(count(err.text(), kWarning), 1u) << err.text();
}

// A device lost during play: what plays goes on silently where it was, so auto reading still waits for the
// voice's length (before, the lost voice counted as ended at once); the player is told once.
TEST_F(LostDevice, WhatPlaysGoesOnSilentlyWhereItWas) {
    qltest::StderrCapture err;
    makeAudioGame();
    tone("BGM/loop.wav", 0.5);
    tone("Voices/line.wav", 1.0);
    stepClock();
    start(L"bgm loop.wav repeat\nvoice hero line.wav\nwait\nnext\n");
    vars().sysAutoWait = 0;
    readUntilStopped();
    at(m_now);
    std::this_thread::sleep_for(std::chrono::milliseconds(400)); // the output's first write fails
    at(m_now + 100);
    EXPECT_TRUE(qle::voicePlaying(qle::currentGame())) << "0.1 s into a 1 s voice";
    EXPECT_TRUE(music()->isPlaying());
    qle::play::applyAutoRead(qle::currentGame(), vars());
    EXPECT_EQ(main()->getState(), qle::PARSE_FIN) << "auto reading waits for the voice";
    at(m_now + 1000);
    EXPECT_FALSE(qle::voicePlaying(qle::currentGame()));
    EXPECT_TRUE(music()->isPlaying()) << "a repeated piece loops on";
    qle::play::applyAutoRead(qle::currentGame(), vars());
    EXPECT_EQ(main()->getState(), qle::PARSE_CONT);
    EXPECT_TRUE(qle::playVoice(qle::currentGame(), L"hero", L"line.wav", std::nullopt, true))
        << "a new voice after the loss";
    at(m_now + 500);
    EXPECT_TRUE(qle::voicePlaying(qle::currentGame()));

    const std::string text = log();
    EXPECT_EQ(count(text, std::string("WARNING. ") + kWarning + " (the device was lost during play)"), 1u)
        << text;
    EXPECT_EQ(count(err.text(), kWarning), 1u) << err.text();
}

// In real time, with the streaming music the audio library would spin on without a device: the log and
// the memory stay as they were. (Before, the library's stream thread wrote OpenAL errors without pause,
// hundreds of MB a second.)
TEST_F(NoDevice, NothingSpinsWhileTheGameWaits) {
    makeAudioGame();
    tone("BGM/loop.wav", 1.0);
    tone("Voices/line.wav", 1.0);
    start(L"bgm loop.wav repeat\nvoice hero line.wav\n");
    readUntilStopped();
    run(100);
    const long before = residentKb();
    run(1500);
    const long grown = residentKb() - before;
    EXPECT_LT(grown, 32 * 1024) << "kB of resident memory gained in 1.5 s of waiting";
    EXPECT_TRUE(music()->isPlaying());
    const std::string text = log();
    EXPECT_LT(text.size(), 20u * 1024) << text.substr(0, 4000);
}

// The whole game as a player starts it: music, a voice, a sound effect and a movie with a sound track that
// the script waits for. qlplay plays it to its end, says once that sound is off, keeps the decoding
// library's messages off the terminal, and its log stays small.
TEST(NoDeviceGame, PlaysToItsEndWithItsMovieAndTellsThePlayerOnce) {
    const char* const font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::exists(font)) << "fonts-dejavu-core is needed";
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    qltest::writeFile(game / "Config/Config.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Quiet\" "
                      "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
                      "CommandFile=\"commands.xml\" /><GameSettings sysTextSpeed=\"5\" sysAutoWait=\"50\" "
                      "sysMasterVolume=\"100\" sysBgmVolume=\"100\" sysSfxVolume=\"100\" "
                      "sysVoiceVolume=\"100\" sysWaitInputIcon=\"icon.png\" /></Tessary>\n");
    qltest::writeFile(game / "Config/commands.xml", std::string("<?xml version=\"1.0\"?>\n<ScriptStrings>") +
                                                        qltest::kAudioKeywords + "</ScriptStrings>\n");
    qltest::writeFile(game / "Scripts/start.txt",
                      "textbox box 10 10 0 300 200 DejaVuSans.ttf 20\nuseTextbox box\ntextAutoWait on\n"
                      "bgm theme.wav repeat\nsoundEffect chime chime.wav\nvoice hero line.wav\n"
                      "\"A line while the voice speaks.\n~movie dusk dusk.ogv 0 0 8 320 240\nwait movieFin\n"
                      "\"After the movie.\n");
    fs::create_directories(game / "Images");
    sf::Image icon;
    icon.create(8, 8, sf::Color::White);
    ASSERT_TRUE(icon.saveToFile((game / "Images/icon.png").string()));
    fs::create_directories(game / "Fonts");
    fs::copy_file(font, game / "Fonts/DejaVuSans.ttf");
    for (const auto& [file, seconds] : {std::pair<const char*, const char*>{"BGM/theme.wav", "2"},
                                        {"SFX/chime.wav", "0.3"},
                                        {"Voices/line.wav", "0.6"}}) {
        fs::create_directories((game / file).parent_path());
        const auto r = qltest::runProcess({"/usr/bin/sox", "-n", "-r", "22050", "-c", "1", "-b", "16",
                                           (game / file).string(), "synth", seconds, "sine", "330"},
                                          game);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // Theora with a Vorbis track in Ogg, as the demo's movie: FFmpeg warns about its timestamps.
    fs::create_directories(game / "Movies");
    const auto made = qltest::runProcess({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                          "color=c=red:s=160x120:d=1:r=25", "-f", "lavfi", "-i",
                                          "sine=frequency=220:duration=1", "-c:v", "libtheora", "-c:a",
                                          "libvorbis", (game / "Movies/dusk.ogv").string()},
                                         game, {}, 60000);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    const qltest::ProcessResult r =
        qltest::runProcess({qltest::binPath("qlplay").string(), "--game", game.string(), "--autoplay",
                            "--shots", "shots", "--max-seconds", "40"},
                           tmp.path(), {"ALSOFT_DRIVERS=nodevice", "QUILLANE_MSGBOX=stderr"}, 60000);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage); // the largest child so far: qlplay, or ffmpeg above
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 4000);
    EXPECT_NE(r.out.find("the script reached its end"), std::string::npos) << "the movie ended: " << r.out;
    EXPECT_EQ(occurrences(r.err, kWarning), 1u) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("Could not update timestamps"), std::string::npos)
        << "FFmpeg's text goes to the log";
    EXPECT_LT(usage.ru_maxrss, 400L * 1024) << "kB of peak resident memory";

    const std::string text = qltest::readFile(game / "debug.txt");
    EXPECT_LT(text.size(), 100u * 1024);
    EXPECT_EQ(occurrences(text, std::string("WARNING. ") + kWarning), 1u);
    EXPECT_EQ(text.find("cannot play movie"), std::string::npos) << text.substr(0, 4000);
    EXPECT_NE(text.find("<<FFmpeg>>"), std::string::npos)
        << "the decoding library's warning is kept in the log";
}
