#include "platform/MessageBox.h"
#include "platform/StopSignals.h"
#include "quillane/Engine.h"

QL_EXPORT void ShowMessageBoxN(const wchar_t* text, const wchar_t* caption) {
    qle::platform::showMessageBox(text ? text : L"", caption ? caption : L"");
}

// The stop signals live in the engine because its boxes must see them: a box the player never closes would
// otherwise hold the game, and the player's data, until a logout's SIGKILL.
QL_EXPORT void installStopSignalHandlers() {
    qle::platform::installStopSignals();
}

QL_EXPORT uint8_t getStopRequested() {
    return qle::platform::stopRequested() ? 1 : 0;
}
