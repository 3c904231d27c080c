#include "services/AudioCheck.h"

#include <atomic>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/DebugOutput.h"
#include "support/DebugLog.h"
#include "support/LibraryLog.h"
#include "support/NHelper.h"

namespace qle {

namespace {
void tellOnce(std::atomic<bool>& told, const std::string& reason) {
    if (told.exchange(true)) return;
    const std::string text = platform::playingSilently()
                                 ? "sound is off: a replay at full speed plays silently"
                                 : "no audio device: sound is off" + reason;
    // As text, not a format: at start-up the log keeps messages unexpanded until a novel state exists.
    DebugLog::logText(Severity::warning, L"WARNING. " + NHelper::s2ws(text) + L" \n");
    // The log's full mirror on standard error already carries the line.
    if (!platform::debugOutputMirrored()) platform::terminalOutput("quillane: " + text + "\n");
}
} // namespace

void startAudioCheck() {
    // The probe runs on its worker, but its answer is still awaited here, before the first frame: left to
    // the first sound or the first frame, a keyboard-driven play of the starter game (FocusStarterGame in
    // tests/play/FocusTest.cpp) hung, for a reason not found yet. Where no output can exist the probe asks
    // nothing and costs nothing; elsewhere OpenAL's own open is a fraction of a millisecond to a few.
    platform::startAudioDeviceProbe();
    checkAudioDevice();
}

void checkAudioDevice() {
    static std::atomic<bool> told{false};
    std::string libraryText;
    const bool available = platform::audioDeviceAvailable(&libraryText);
    if (!libraryText.empty()) logLibraryText("OpenAL", libraryText);
    if (!available) tellOnce(told, "");
}

bool soundIsOn() {
    static std::atomic<bool> checked{false};
    if (!checked.exchange(true)) checkAudioDevice();
    if (!platform::audioDeviceAvailable()) return false;
    if (!platform::audioDeviceLost()) return true;
    static std::atomic<bool> told{false};
    tellOnce(told, " (the device was lost during play)");
    return false;
}

} // namespace qle
