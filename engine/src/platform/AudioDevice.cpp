#include "platform/AudioDevice.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace qle::platform {

namespace {

// Runs probe with standard error sent to a temporary file and returns what was written there. ALSA and
// OpenAL Soft print their failures to open a device straight to file descriptor 2 (nine lines on a machine
// without a sound card). Done once, at start-up, before other threads have anything to say.
template <typename Probe> std::string withStderrCaptured(Probe probe) {
    std::FILE* capture = std::tmpfile();
    const int saved = capture ? dup(2) : -1;
    if (saved < 0 || dup2(fileno(capture), 2) < 0) {
        if (saved >= 0) close(saved);
        if (capture) std::fclose(capture);
        probe();
        return {};
    }
    probe();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(capture);
    char chunk[4096];
    size_t n = 0;
    while (text.size() < 64 * 1024 && (n = std::fread(chunk, 1, sizeof chunk, capture)) > 0)
        text.append(chunk, n);
    std::fclose(capture);
    return text;
}

bool openDefaultDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    alcCloseDevice(device);
    return true;
}

} // namespace

namespace {
std::atomic<bool> g_silently{false};
} // namespace

void playSilently() {
    g_silently = true;
}

bool playingSilently() {
    return g_silently;
}

bool audioDeviceAvailable(std::string* libraryText) {
    if (g_silently) return false;
    static std::once_flag once;
    static bool available = false;
    std::string text; // stays empty after the first call
    std::call_once(once, [&] { text = withStderrCaptured([] { available = openDefaultDevice(); }); });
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
