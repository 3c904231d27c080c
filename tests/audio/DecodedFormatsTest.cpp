// Sound in formats the audio library does not read (MP3 and Opus through the sound decoder plug-in, AAC/M4A
// through FFmpeg's): heard as music, as a sound effect and as a voice through OpenAL Soft's wave output, from
// loose files and from packages; MP3 and Opus need no FFmpeg; a damaged or cut file is logged with its name
// and the script goes on; without a sound device the decoded length still holds a voice.
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/FileInputStream.hpp>

#include <sstream>

#include "../common/StderrCapture.h"
#include "AudioFixture.h"
#include "entities/AudioOps.h"
#include "entities/EntityRegistry.h"
#include "entities/Music.h"
#include "movie/DecodedSound.h"

using qltest::AudioFixture;

namespace {

namespace fs = std::filesystem;
using qltest::runProcess;
using qltest::writeFile;

struct Format {
    const char* name;
    const char* file;                 // the extension tells ffmpeg which container to write
    std::vector<std::string> encoder; // ffmpeg's codec options
    bool packaged = false;            // the three folders ship as encrypted packages
};

const std::vector<Format> kFormats = {
    {"Mp3", "tone.mp3", {"-c:a", "libmp3lame", "-b:a", "96k"}},
    {"OpusInOgg", "tone.ogg", {"-c:a", "libopus"}},
    {"Opus", "tone.opus", {"-c:a", "libopus"}},
    {"M4a", "tone.m4a", {"-c:a", "aac"}},
    {"AacAdts", "tone.aac", {"-c:a", "aac"}},
    {"M4aFromPackages", "tone.m4a", {"-c:a", "aac"}, true},
    {"Mp3FromPackages", "tone.mp3", {"-c:a", "libmp3lame"}, true},
};

void PrintTo(const Format& f, std::ostream* os) {
    *os << f.name;
}

// The loudest 0.1 s in [from, to): starting a sound takes a moment that varies with the machine's load.
double loudest(const qltest::WaveData& w, double from, double to) {
    double most = 0;
    for (double at = from; at + 0.1 <= to; at += 0.02)
        most = std::max(most, w.rms(at, at + 0.1));
    return most;
}

qle::NMusic* music() {
    return static_cast<qle::NMusic*>(qle::getEntityWithNType(qle::currentGame(), qle::NTYPE_BGM).get());
}

class DecodedAudio : public AudioFixture {
protected:
    // A tone encoded by the ffmpeg program into rel.
    void encoded(const std::string& rel, const std::vector<std::string>& encoder, double seconds,
                 int frequency = 440) {
        tone("raw.wav", seconds, frequency);
        fs::create_directories((m_dir / rel).parent_path());
        std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "raw.wav"};
        argv.insert(argv.end(), encoder.begin(), encoder.end());
        argv.push_back((m_dir / rel).string());
        const auto r = runProcess(argv, m_dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        fs::remove(m_dir / "raw.wav");
    }
    // Moves folder into the encrypted package <folder>.qlpak, as the packaging tool ships it.
    void package(const std::string& folder) {
        const auto r = runProcess(
            {"/usr/bin/zip", "-q", "-r", "-P", QUILLANE_DEFAULT_PACKAGE_PASSWORD, folder + ".qlpak", folder},
            m_dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        fs::remove_all(m_dir / folder);
    }
};

class DecodedFormat : public DecodedAudio, public ::testing::WithParamInterface<Format> {};

TEST_P(DecodedFormat, IsHeardAsMusicSoundAndVoice) {
    const Format& f = GetParam();
    makeAudioGame();
    listen();
    for (const char* folder : {"BGM/", "SFX/", "Voices/"})
        encoded(folder + std::string(f.file), f.encoder, 0.4);
    if (f.packaged)
        for (const char* folder : {"BGM", "SFX", "Voices"})
            package(folder);
    const std::wstring file = qle::NHelper::s2ws(f.file);
    start(L"bgm " + file + L"\nwait\nsoundEffect s " + file + L"\nwait\nvoice v " + file +
          L"\n\"Hello.\nwait\n");
    markDeviceOpened();
    readUntilStopped(); // the music, then a wait
    ASSERT_NE(music(), nullptr);
    run(100);
    EXPECT_TRUE(music()->isPlaying());
    run(900);
    const double soundAt = sinceDeviceOpened();
    main()->setState(qle::PARSE_CONT);
    readUntilStopped();
    run(800);
    const double voiceAt = sinceDeviceOpened();
    main()->setState(qle::PARSE_CONT);
    readUntilStopped();
    EXPECT_TRUE(qle::voicePlaying(qle::currentGame()));
    run(800);
    EXPECT_FALSE(qle::voicePlaying(qle::currentGame())) << "the voice ends after its length";
    EXPECT_EQ(count(log(), "FAILED") + count(log(), "cannot play"), 0u) << log();
    const qltest::WaveData w = heard();
    ASSERT_GT(w.seconds(), voiceAt + 0.6) << "the wave output is shorter than the test";
    // Music, sound effect and voice, one after the other, each heard for its whole length, once.
    const auto heardSpans = w.bursts();
    std::string spans;
    for (const auto& [from, to] : heardSpans)
        spans += std::to_string(from) + "-" + std::to_string(to) + " s  ";
    ASSERT_EQ(heardSpans.size(), 3u) << spans;
    for (const auto& [from, to] : heardSpans)
        EXPECT_NEAR(to - from, 0.4, 0.12) << spans;
    EXPECT_LT(heardSpans[0].first, soundAt) << "the music before the sound effect: " << spans;
    EXPECT_LT(heardSpans[1].first, voiceAt) << "the sound effect before the voice: " << spans;
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodedFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& p) { return p.param.name; });

// Repeated music starts over when it ends (the decoder goes back to the start) and is heard throughout.
TEST_F(DecodedAudio, RepeatedMusicLoops) {
    makeAudioGame();
    listen();
    encoded("BGM/loop.mp3", {"-c:a", "libmp3lame"}, 0.5);
    start(L"bgm loop.mp3 repeat\n");
    markDeviceOpened();
    readUntilStopped();
    ASSERT_NE(music(), nullptr);
    run(1400);
    EXPECT_TRUE(music()->isPlaying());
    EXPECT_LT(music()->playingOffset(), 0.6f) << "the offset starts over with each pass";
    const double endAt = sinceDeviceOpened();
    const qltest::WaveData w = heard();
    ASSERT_GT(w.seconds(), endAt - 0.1);
    for (double at = 0.3; at + 0.2 < endAt; at += 0.2)
        EXPECT_GT(w.rms(at, at + 0.1), 0.05) << "silence at " << at << " s";
}

// A damaged file (a sound, music) is logged with its script and line; the script reads on, and what is
// sound plays. A file neither the audio library nor the plug-in reads is refused the same way.
TEST_F(DecodedAudio, DamagedFilesAreLoggedAndTheGameGoesOn) {
    qltest::StderrCapture err;
    makeAudioGame();
    listen();
    writeFile(m_dir / "SFX/broken.mp3", std::string("ID3\x04") + std::string(200, '\x55'));
    writeFile(m_dir / "BGM/broken.m4a", std::string(4, '\0') + "ftypM4A " + std::string(300, '\x17'));
    writeFile(m_dir / "Voices/noise.bin", std::string(5000, '\x3c'));
    encoded("SFX/good.mp3", {"-c:a", "libmp3lame"}, 0.4);
    start(L"soundEffect a broken.mp3\nbgm broken.m4a\nvoice v noise.bin\nsoundEffect b good.mp3\nvar "
          L"after = 1\n");
    markDeviceOpened();
    readUntilStopped();
    EXPECT_EQ(vars().variables[L"after"], L"1") << "the script went on";
    run(400);
    const std::string text = log();
    for (const char* file : {"SFX/broken.mp3", "BGM/broken.m4a", "Voices/noise.bin"})
        EXPECT_NE(text.find(file), std::string::npos) << file << " is not named in the log:\n" << text;
    // Errors reach the player's terminal (here the headless message box) with their script and line.
    for (const char* line : {"lineno: 1", "lineno: 2", "lineno: 3"})
        EXPECT_NE(err.text().find(std::string("script: (main.txt) ") + line), std::string::npos)
            << line << " in:\n"
            << err.text();
    const qltest::WaveData w = heard();
    EXPECT_GT(loudest(w, 0, 0.5), 0.1) << "the good sound after the damaged ones";
}

// Without a sound device nothing is decoded for the output, but the voice lasts as long as the file.
TEST_F(DecodedAudio, WithoutADeviceAVoiceLastsItsDecodedLength) {
    setenv("ALSOFT_DRIVERS", "nodevice", 1);
    makeAudioGame();
    encoded("Voices/long.opus", {"-c:a", "libopus"}, 1.0);
    start(L"voice v long.opus\n\"Hello.\n");
    readUntilStopped();
    run(500);
    EXPECT_TRUE(qle::voicePlaying(qle::currentGame())) << "half-way through the voice";
    run(800);
    EXPECT_FALSE(qle::voicePlaying(qle::currentGame()));
}

// Decoding straight into a sound buffer keeps every sample: a 1 s tone at 44.1 kHz comes out as 1 s.
TEST_F(DecodedAudio, DecodedBufferHasTheFilesLengthAndRate) {
    setenv("ALSOFT_DRIVERS", "null", 1); // a sound buffer needs a device (the engine makes none without)
    makeAudioGame();
    encoded("tone.m4a", {"-c:a", "aac"}, 1.0);
    sf::FileInputStream in;
    ASSERT_TRUE(in.open((m_dir / "tone.m4a").string()));
    EXPECT_FALSE(qle::movie::audioLibraryFormat(in));
    sf::SoundBuffer buffer;
    std::string error;
    ASSERT_TRUE(qle::movie::decodeToBuffer(in, buffer, error)) << error;
    EXPECT_EQ(buffer.getSampleRate(), 44100u);
    EXPECT_EQ(buffer.getChannelCount(), 1u);
    EXPECT_NEAR(buffer.getDuration().asSeconds(), 1.0, 0.05);
    EXPECT_NEAR(static_cast<double>(qle::movie::decodedLength(in, error)) / 1e6, 1.0, 0.05);
}

// The libraries mapped into this process whose file names contain one of names.
std::string mappedOf(const std::vector<std::string>& names) {
    std::string found;
    std::istringstream maps(qltest::readFile("/proc/self/maps"));
    for (std::string line; std::getline(maps, line);)
        for (const std::string& name : names)
            if (line.find(name) != std::string::npos && found.find(name) == std::string::npos)
                found += name + " ";
    return found;
}

// MP3 and Opus decode through libmpg123 and libopusfile, with their own rates and channels and lengths,
// and FFmpeg is never loaded for them.
TEST_F(DecodedAudio, Mp3AndOpusAreDecodedWithoutFFmpeg) {
    const std::vector<std::string> ffmpeg = {"libavcodec", "libavformat", "libQuillaneMovieDecoder"};
    if (!mappedOf(ffmpeg).empty()) GTEST_SKIP() << "an earlier test in this process loaded FFmpeg";
    setenv("ALSOFT_DRIVERS", "null", 1); // a sound buffer needs a device
    makeAudioGame();
    struct Case {
        const char* file;
        std::vector<std::string> encoder;
        unsigned rate, channels;
    };
    const Case cases[] = {
        {"mono.mp3", {"-c:a", "libmp3lame", "-ar", "22050"}, 22050, 1},
        {"stereo.mp3", {"-c:a", "libmp3lame", "-ac", "2"}, 44100, 2},
        {"mono.opus", {"-c:a", "libopus"}, 48000, 1},
        {"stereo.ogg", {"-c:a", "libopus", "-ac", "2"}, 48000, 2}, // Opus in a .ogg file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        encoded(c.file, c.encoder, 1.0);
        sf::FileInputStream in;
        ASSERT_TRUE(in.open((m_dir / c.file).string()));
        EXPECT_FALSE(qle::movie::audioLibraryFormat(in));
        sf::SoundBuffer buffer;
        std::string error;
        ASSERT_TRUE(qle::movie::decodeToBuffer(in, buffer, error)) << error;
        EXPECT_EQ(buffer.getSampleRate(), c.rate);
        EXPECT_EQ(buffer.getChannelCount(), c.channels);
        EXPECT_NEAR(buffer.getDuration().asSeconds(), 1.0, 0.06);
        EXPECT_NEAR(static_cast<double>(qle::movie::decodedLength(in, error)) / 1e6, 1.0, 0.06);
    }
    for (const char* library : {"libmpg123", "libopusfile", "libQuillaneSoundDecoder"})
        EXPECT_EQ(mappedOf({library}), std::string(library) + " ");
    EXPECT_EQ(mappedOf(ffmpeg), "");
}

// A file cut short or damaged in the middle: what decodes plays, a warning names the file and says what is
// wrong, and the script goes on.
TEST_F(DecodedAudio, CutAndDamagedFilesAreNamedInTheLogAndPlayWhatDecodes) {
    makeAudioGame();
    listen();
    encoded("whole.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, 2.0);
    encoded("whole.opus", {"-c:a", "libopus", "-b:a", "32k"}, 2.0);
    const std::string mp3 = qltest::readFile(m_dir / "whole.mp3");
    const std::string opus = qltest::readFile(m_dir / "whole.opus");
    std::string damagedMp3 = mp3, damagedOpus = opus;
    std::fill(damagedMp3.begin() + mp3.size() / 3, damagedMp3.begin() + mp3.size() / 2, '\0');
    damagedOpus[opus.size() / 2] ^= 0x5A; // a page's checksum no longer holds
    writeFile(m_dir / "SFX/cut.mp3", mp3.substr(0, mp3.size() / 2));
    writeFile(m_dir / "SFX/damaged.mp3", damagedMp3);
    writeFile(m_dir / "SFX/cut.opus", opus.substr(0, opus.size() / 2 + 7));
    writeFile(m_dir / "BGM/damaged.opus", damagedOpus);
    start(L"soundEffect a cut.mp3\nsoundEffect b damaged.mp3\nsoundEffect c cut.opus\nbgm damaged.opus\n"
          L"var after = 1\n");
    markDeviceOpened();
    readUntilStopped();
    EXPECT_EQ(vars().variables[L"after"], L"1") << "the script went on";
    run(2600); // the music to its end, where its trouble is known
    const std::string text = log();
    for (const char* line :
         {"SFX/cut.mp3: the file ends after", "SFX/damaged.mp3: the file ends after",
          "SFX/cut.opus: the file ends part-way through an Ogg page", "BGM/damaged.opus: a gap in the data"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " is not in the log:\n" << text;
    EXPECT_EQ(count(log(), "FAILED") + count(log(), "cannot play"), 0u) << log();
    EXPECT_GT(loudest(heard(), 0, 0.8), 0.1) << "what decodes is heard";
}

} // namespace
