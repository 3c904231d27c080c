#include "platform/AudioDevice.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string>

#include "platform/DebugOutput.h"

namespace qle::platform {

namespace {

// Runs probe with standard error sent to a temporary file and returns what was written there. ALSA and
// OpenAL Soft print their failures to open a device straight to file descriptor 2 (nine lines on a machine
// without a sound card). The probe runs on a worker while the engine goes on: its own lines go meanwhile
// to a copy of the real standard error (kept open for good, so a line being written while the probe ends
// never meets a closed descriptor); what another library prints in those milliseconds lands in the
// capture, and from there in debug.txt.
template <typename Probe> std::string withStderrCaptured(Probe probe) {
    std::FILE* capture = std::tmpfile();
    static const int terminal = dup(2);
    if (!capture || terminal < 0 || dup2(fileno(capture), 2) < 0) {
        if (capture) std::fclose(capture);
        probe();
        return {};
    }
    setTerminalDescriptor(terminal);
    probe();
    std::fflush(stderr);
    dup2(terminal, 2);
    setTerminalDescriptor(2);
    std::string text;
    std::rewind(capture);
    char chunk[4096];
    size_t n = 0;
    while (text.size() < 64 * 1024 && (n = std::fread(chunk, 1, sizeof chunk, capture)) > 0)
        text.append(chunk, n);
    std::fclose(capture);
    return text;
}

bool exists(const std::string& path) {
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

// An OpenAL Soft configuration file that chooses its back-ends ("drivers = ..." outside a comment); the one
// Debian installs has every line commented out.
bool namesDrivers(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file)) {
        const char* at = line;
        while (*at == ' ' || *at == '\t')
            ++at;
        found = std::strncmp(at, "drivers", 7) == 0;
    }
    std::fclose(file);
    return found;
}

// ALSA's playback devices: /dev/snd/pcmC<card>D<device>p.
bool hasPlaybackDevice() {
    DIR* folder = opendir("/dev/snd");
    if (!folder) return false;
    bool found = false;
    while (const dirent* entry = found ? nullptr : readdir(folder)) {
        const size_t length = std::strlen(entry->d_name);
        found = std::strncmp(entry->d_name, "pcmC", 4) == 0 && entry->d_name[length - 1] == 'p';
    }
    closedir(folder);
    return found;
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether an audio output may exist, from what any machine with one has: a sound card's playback device
// in /dev/snd (ALSA) or /dev/dsp (OSS), a sound server's socket or address (PipeWire, PulseAudio, JACK),
// or a setting that names one (OpenAL Soft's or ALSA's configuration, ALSOFT_DRIVERS). Only when all are
// missing is OpenAL not asked.
bool outputMayExist() {
    for (const char* name : {"ALSOFT_DRIVERS", "ALSOFT_CONF", "PULSE_SERVER", "PIPEWIRE_REMOTE",
                             "JACK_DEFAULT_SERVER", "AUDIODEVICE", "ALSA_CONFIG_PATH"})
        if (!env(name).empty()) return true;
    const std::string home = env("HOME");
    const std::string config = env("XDG_CONFIG_HOME").empty() ? home + "/.config" : env("XDG_CONFIG_HOME");
    const std::string runtime =
        env("XDG_RUNTIME_DIR").empty() ? "/run/user/" + std::to_string(getuid()) : env("XDG_RUNTIME_DIR");
    for (const std::string& path : {std::string("/etc/openal/alsoft.conf"), std::string("/etc/alsoft.conf"),
                                    config + "/alsoft.conf", home + "/.alsoftrc"})
        if (namesDrivers(path)) return true;
    for (const std::string& path :
         {std::string("/etc/asound.conf"), home + "/.asoundrc", std::string("/dev/dsp"),
          runtime + "/pulse/native", std::string("/run/pulse/native"), runtime + "/pipewire-0",
          std::string("/dev/shm/jack-") + std::to_string(getuid()) + "-0", std::string("/tmp/sndio")})
        if (exists(path)) return true;
    return hasPlaybackDevice();
}

struct ProbeResult {
    bool available = false;
    std::string libraryText; // what the sound libraries printed, or why they were not asked
};

ProbeResult probeDevice() {
    ProbeResult result;
    if (!outputMayExist()) {
        result.libraryText =
            "no sound card (/dev/snd), sound server or sound setting found: OpenAL was not asked";
        return result;
    }
    result.libraryText = withStderrCaptured([&] {
        ALCdevice* device = alcOpenDevice(nullptr);
        result.available = device != nullptr;
        if (device) alcCloseDevice(device);
    });
    return result;
}

std::atomic<bool> g_silently{false};
std::once_flag g_started;
std::shared_future<ProbeResult> g_probe;

void startProbe() {
    std::call_once(g_started, [] { g_probe = std::async(std::launch::async, probeDevice).share(); });
}

} // namespace

void playSilently() {
    g_silently = true;
}

bool playingSilently() {
    return g_silently;
}

void startAudioDeviceProbe() {
    if (!g_silently) startProbe();
}

bool audioDeviceAvailable(std::string* libraryText) {
    if (g_silently) return false;
    startProbe();
    static std::once_flag once;
    static std::atomic<bool> available{false};
    std::string text; // stays empty after the first call
    std::call_once(once, [&] {
        const ProbeResult& result = g_probe.get();
        available = result.available;
        text = result.libraryText;
    });
    if (libraryText) *libraryText = std::move(text);
    return available;
}

bool audioDeviceLost() {
    static std::atomic<bool> lost{false};
    if (lost.load()) return true;
    // The audio library's device, through its context: it keeps both to itself. No context: no audio
    // object exists, so nothing is playing on a device that could be lost.
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !alcIsExtensionPresent(device, "ALC_EXT_disconnect")) return false;
    ALCint connected = 1;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    if (connected == 0) lost.store(true);
    return lost.load();
}

} // namespace qle::platform
