// Button and trackbar commands.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"

namespace qle::CmdHandlers {

void ExecuteButton(const Tokens&, bool, const std::wstring&) {
    logNotImplemented(L"button");
}

void ExecuteBtnText(const Tokens&) {
    logNotImplemented(L"btnText");
}

void ExecuteButtonBasicRes(const Tokens&) {
    logNotImplemented(L"btnBasicRes");
}

void ExecuteOnBtnTouch(const Tokens&) {
    logNotImplemented(L"onBtnTouch");
}

void ExecuteOnBtnNotTouch(const Tokens&) {
    logNotImplemented(L"onBtnNotTouch");
}

void ExecuteBtnAliveRegion(const Tokens&) {
    logNotImplemented(L"btnAliveRegion");
}

void ExecuteTrackbar(const Tokens&) {
    logNotImplemented(L"trackbar");
}

} // namespace qle::CmdHandlers
