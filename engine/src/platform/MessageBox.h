#pragma once
// Modal message boxes. With a display: a small window with the text and an OK button that blocks until
// closed. Headless (QUILLANE_MSGBOX=stderr, or no DISPLAY): "[MSGBOX] " + text on standard error.
#include <functional>
#include <string>

namespace qle::platform {

void showMessageBox(const std::wstring& text, const std::wstring& caption = L"");

// Tests observe every box shown; the sink runs in addition to the normal output. Pass {} to remove.
void setMessageBoxSink(std::function<void(const std::wstring& text, const std::wstring& caption)> sink);

} // namespace qle::platform
