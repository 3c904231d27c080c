#pragma once
// Modal message boxes. With a display: a small window with the text and an OK button that blocks until
// closed (Return, Escape, Space, the button or the window's close button) or a stop signal arrives
// (platform/StopSignals.h; after one, boxes go to standard error). Headless (QUILLANE_MSGBOX=stderr,
// no DISPLAY, or a display that cannot be opened): "[MSGBOX] " + text on standard error, returning at once.
#include <functional>
#include <string>

namespace qle::platform {

void showMessageBox(const std::wstring& text, const std::wstring& caption = L"");

// True when boxes go to standard error instead of a window.
bool messageBoxIsHeadless();

// Tests observe every box shown; the sink runs in addition to the normal output. Pass {} to remove.
void setMessageBoxSink(std::function<void(const std::wstring& text, const std::wstring& caption)> sink);

} // namespace qle::platform
