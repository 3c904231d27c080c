// The audio device is asked on a worker; on a machine with no sign of an output (no sound card, no sound
// server, no OpenAL or ALSA setting) OpenAL is not asked at all, so none of its back-ends' libraries
// (ALSA, PulseAudio, JACK: 7.8 MB) is loaded for the rest of the play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "platform/AudioDevice.h"

namespace {

namespace fs = std::filesystem;

// The sound-server libraries OpenAL's probing loads (ALSA's and sndio's are linked with OpenAL itself).
std::string mappedSoundLibraries() {
    std::string found;
    std::istringstream maps(qltest::readFile("/proc/self/maps"));
    for (std::string line; std::getline(maps, line);)
        for (const char* name : {"libpulse", "libjack", "libpipewire", "libdb-"})
            if (line.find(name) != std::string::npos && found.find(name) == std::string::npos)
                found += std::string(name) + " ";
    return found;
}

TEST(AudioDevice, NoSignOfAnOutputLoadsNoSoundLibrary) {
    for (const char* path : {"/dev/snd", "/dev/dsp", "/etc/asound.conf"})
        if (fs::exists(path)) GTEST_SKIP() << "this machine has " << path;
    qltest::TempDir home;
    unsetenv("ALSOFT_DRIVERS");
    for (const char* name : {"PULSE_SERVER", "PIPEWIRE_REMOTE", "JACK_DEFAULT_SERVER", "ALSOFT_CONF"})
        unsetenv(name);
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
    ASSERT_EQ(mappedSoundLibraries(), "");
    qle::platform::startAudioDeviceProbe();
    std::string text;
    EXPECT_FALSE(qle::platform::audioDeviceAvailable(&text));
    EXPECT_NE(text.find("OpenAL was not asked"), std::string::npos) << text;
    EXPECT_EQ(mappedSoundLibraries(), "");
    std::string again = "unchanged";
    EXPECT_FALSE(qle::platform::audioDeviceAvailable(&again));
    EXPECT_EQ(again, "") << "what the probe found is handed over once";
}

// A setting is a sign: OpenAL is asked (here told to use its null output, which any machine has), on the
// worker, and its answer comes back.
TEST(AudioDevice, ASettingLetsOpenALAnswer) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    qle::platform::startAudioDeviceProbe();
    std::string text;
    EXPECT_TRUE(qle::platform::audioDeviceAvailable(&text));
    EXPECT_EQ(text.find("OpenAL was not asked"), std::string::npos) << text;
}

} // namespace
