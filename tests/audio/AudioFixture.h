#pragma once
// Scripts that play sound, with the media made by the test (sox, ffmpeg) and, for tests that listen, OpenAL
// Soft's wave-file output: everything the engine plays is mixed into a WAV file of the test's own, which the
// test reads back once the audio device has closed.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/Games.h"
#include "../script/ScriptFixture.h"
#include "entities/EntityPasses.h"

namespace qltest {

inline const char* kAudioKeywords =
    "<Keywords><Types><type name=\"bgm\" custom=\"bgm\" /><type name=\"sfx\" custom=\"sfx\" />"
    "<type name=\"voice\" custom=\"voice\" /><type name=\"cg\" custom=\"cg\" /></Types><CmdOptions>"
    "<option name=\"repeat\" custom=\"repeat\" /><option name=\"movieFin\" custom=\"movieFin\" />"
    "<option name=\"userCanEnd\" custom=\"userCanEnd\" /></CmdOptions></Keywords>";

// Interleaved 16-bit samples of a WAV file as floats in [-1, 1], mixed down to mono.
struct WaveData {
    unsigned rate = 0;
    std::vector<float> mono;
    // Root mean square over [from, to) seconds (clamped to the data).
    double rms(double from, double to) const {
        const size_t a = std::min(mono.size(), static_cast<size_t>(from * rate));
        const size_t b = std::min(mono.size(), static_cast<size_t>(to * rate));
        if (b <= a) return 0;
        double sum = 0;
        for (size_t i = a; i < b; ++i)
            sum += static_cast<double>(mono[i]) * mono[i];
        return std::sqrt(sum / static_cast<double>(b - a));
    }
    double seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0; }
    // The stretches of sound, as (start, end) seconds: 50 ms windows louder than loud begin one, a window
    // quieter than quiet ends it. Counting them does not depend on when each sound started, which shifts
    // with the machine's load.
    std::vector<std::pair<double, double>> bursts(double loud = 0.1, double quiet = 0.01) const {
        std::vector<std::pair<double, double>> found;
        bool inBurst = false;
        for (double at = 0; at + 0.05 <= seconds(); at += 0.05) {
            const double level = rms(at, at + 0.05);
            if (!inBurst && level > loud) found.emplace_back(at, at);
            if (level > loud) inBurst = true;
            if (level < quiet) inBurst = false;
            if (inBurst) found.back().second = at + 0.05;
        }
        return found;
    }
};

// Reads the fmt and data chunks of a 16-bit PCM (or extensible PCM) WAV file. A data chunk whose size was
// never written (the writer did not finish) runs to the end of the file.
inline WaveData readWave(const fs::path& file) {
    WaveData w;
    const std::string bytes = readFile(file);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return w;
    unsigned channels = 1, bits = 16;
    size_t at = 12;
    auto u32 = [&](size_t p) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + p, 4);
        return v;
    };
    auto u16 = [&](size_t p) {
        uint16_t v;
        std::memcpy(&v, bytes.data() + p, 2);
        return v;
    };
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        size_t size = u32(at + 4);
        if (id == "fmt ") {
            channels = u16(at + 10);
            w.rate = u32(at + 12);
            bits = u16(at + 22);
        } else if (id == "data") {
            if (size == 0 || at + 8 + size > bytes.size()) size = bytes.size() - at - 8;
            if (bits != 16 || channels == 0) return w;
            const size_t frames = size / (2 * channels);
            w.mono.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (unsigned c = 0; c < channels; ++c) {
                    int16_t s;
                    std::memcpy(&s, bytes.data() + at + 8 + (f * channels + c) * 2, 2);
                    sum += static_cast<float>(s) / 32768.f;
                }
                w.mono[f] = sum / static_cast<float>(channels);
            }
            return w;
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

// OpenAL Soft's configuration that sends all sound to the WAV file wav (stereo, 44.1 kHz, 16 bits).
inline std::string waveOutputConf(const fs::path& wav) {
    return "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 44100\nsample-type = "
           "int16\n[wave]\nfile = " +
           wav.string() + "\n";
}

// A sine tone made with sox: seconds long, at volume (0..1).
inline void writeTone(const fs::path& file, double seconds, int frequency = 440, double volume = 0.5) {
    fs::create_directories(file.parent_path());
    const auto r = runProcess({"/usr/bin/sox", "-n", "-r", "44100", "-c", "1", "-b", "16", file.string(),
                               "synth", std::to_string(seconds), "sine", std::to_string(frequency), "vol",
                               std::to_string(volume)},
                              file.parent_path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

class AudioFixture : public ScriptFixture {
protected:
    // The system volumes all at 100 (a GameSettings element without them would give 0).
    void makeAudioGame() {
        makeGame(kAudioKeywords);
        writeFile(m_dir / "Config/Config.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings InitialScript=\"main.txt\" "
                  "CommandFile=\"commands.xml\" /><GameSettings sysMasterVolume=\"100\" sysBgmVolume=\"100\" "
                  "sysSfxVolume=\"100\" sysVoiceVolume=\"100\" /></Tessary>\n");
    }

    // Sends all sound to a WAV file of this test (call before anything plays).
    void listen() {
        m_wave = m_dir / "out.wav";
        writeFile(m_dir / "alsoft.conf", waveOutputConf(m_wave));
        setenv("ALSOFT_CONF", (m_dir / "alsoft.conf").string().c_str(), 1);
        unsetenv("ALSOFT_DRIVERS");
    }

    // A sine tone made with sox in the game folder: seconds long, at volume (0..1).
    void tone(const std::string& rel, double seconds, int frequency = 440, double volume = 0.5) {
        writeTone(m_dir / rel, seconds, frequency, volume);
    }

    // Reads the main script until it stops. A read that spends the parser's time budget (on a loaded
    // machine, loading a sound can) yields and goes on at the next call, as it would on the next frame.
    void readUntilStopped() {
        for (int i = 0; i < 20; ++i) {
            main()->ReadScript(-1);
            if (main()->getState() != qle::PARSE_CONT) return;
        }
    }

    // Entity updates, about one a frame, for ms milliseconds.
    void run(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            qle::updateLayeredEntities(qle::currentGame());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Seconds since the first sound object opened the device (when the wave file starts).
    double sinceDeviceOpened() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_opened).count();
    }
    void markDeviceOpened() { m_opened = std::chrono::steady_clock::now(); }

    // Drops every sound so the device closes and the wave file is complete, then reads it.
    WaveData heard() {
        qle::RemoveEntities(qle::currentGame());
        qle::currentGame().ClearNovelStates();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return readWave(m_wave);
    }

    fs::path m_wave;
    std::chrono::steady_clock::time_point m_opened;
};

} // namespace qltest
