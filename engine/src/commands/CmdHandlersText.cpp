// Text commands: dialogue lines, text boxes and their settings, the backlog.
// Until the entity and media subsystems arrive these handlers only report that they are not available.
#include "commands/CmdHandlers.h"

namespace qle::CmdHandlers {

void ExecuteLine(const Tokens&, const std::wstring&, bool) {
    logNotImplemented(L"dialogue line");
}

void ExecuteTilde(const std::wstring&) {
    logNotImplemented(L"~");
}

void ExecuteTextarea(const Tokens&) {
    logNotImplemented(L"textbox");
}

void ExecuteUseTextbox(const Tokens&) {
    logNotImplemented(L"useTextbox");
}

void ExecuteTextFont(const Tokens&) {
    logNotImplemented(L"textFont");
}

void ExecuteTextSize(const Tokens&) {
    logNotImplemented(L"textSize");
}

void ExecuteTextLineSize(const Tokens&) {
    logNotImplemented(L"textLineSize");
}

void ExecuteTextColour(const Tokens&) {
    logNotImplemented(L"textColour");
}

void ExecuteTextSpeed(const Tokens&) {
    logNotImplemented(L"textSpeed");
}

void ExecuteTextBold(const Tokens&) {
    logNotImplemented(L"textBold");
}

void ExecuteTextShadow(const Tokens&) {
    logNotImplemented(L"textShadow");
}

void ExecuteTextWordWrap(const Tokens&) {
    logNotImplemented(L"textWordWrap");
}

void ExecuteTextDir(const Tokens&) {
    logNotImplemented(L"textDir");
}

void ExecuteTextAlignment(const Tokens&) {
    logNotImplemented(L"textAlignment");
}

void ExecuteTextboxSkin(const Tokens&) {
    logNotImplemented(L"textboxSkin");
}

void ExecuteTextWaitIcon(const Tokens&) {
    logNotImplemented(L"textWaitIcon");
}

void ExecuteTextAutoWait(const Tokens&) {
    logNotImplemented(L"textAutoWait");
}

void ExecuteTextProgress(const Tokens&) {
    logNotImplemented(L"textProgress");
}

void ExecuteBacklogConfig(const Tokens&) {
    logNotImplemented(L"backlogConfig");
}

void ExecuteBacklogReset(const Tokens&) {
    logNotImplemented(L"backlogReset");
}

void InitTextarea(const Tokens&, bool) {
    logNotImplemented(L"text");
}

void SetTextboxMaxChars(const std::wstring&, int) {
    logNotImplemented(L"text (maximum characters)");
}

} // namespace qle::CmdHandlers
