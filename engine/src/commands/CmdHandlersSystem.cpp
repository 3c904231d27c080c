// System commands: game end, quick save and load, save pages, desktop open, dialogs and
// message boxes, mouse cursor, clear colour, placeholder pictures.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"

namespace qle::CmdHandlers {

void ExecuteEndGame(const Tokens&) {
    logNotImplemented(L"endGame");
}

void ExecuteQuickSave(const Tokens&) {
    logNotImplemented(L"quickSave");
}

void ExecuteQuickLoad(const Tokens&) {
    logNotImplemented(L"quickLoad");
}

void ExecuteSavedataPage(const Tokens&) {
    logNotImplemented(L"savedataPage");
}

void ExecuteOpen(const Tokens&) {
    logNotImplemented(L"open");
}

void ExecuteDialog(const Tokens&) {
    logNotImplemented(L"dialog");
}

void ExecuteMessageBox(const Tokens&) {
    logNotImplemented(L"message box");
}

void ExecuteMouseCursor(const Tokens&) {
    logNotImplemented(L"mouseCursor");
}

void ExecuteClearRGB(const Tokens&) {
    logNotImplemented(L"clearRGB");
}

void ExecuteCreateDummyCG(const Tokens&) {
    logNotImplemented(L"createDummyCG");
}

} // namespace qle::CmdHandlers
