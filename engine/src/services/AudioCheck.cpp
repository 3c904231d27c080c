#include "services/AudioCheck.h"

#include <atomic>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/DebugOutput.h"
#include "support/LibraryLog.h"
#include "support/NHelper.h"

namespace qle {

void checkAudioDevice() {
    static std::atomic<bool> told{false};
    std::string libraryText;
    const bool available = platform::audioDeviceAvailable(&libraryText);
    if (!libraryText.empty()) logLibraryText("OpenAL", libraryText);
    if (available || told.exchange(true)) return;
    NHelper::OutputDebugStringN(L"WARNING. no audio device: sound is off \n");
    // The log's full mirror on standard error already carries the line.
    if (!platform::debugOutputMirrored())
        platform::terminalOutput("quillane: no audio device: sound is off\n");
}

} // namespace qle
