#pragma once
// The windowed message box. Kept apart from everything else because Xlib's macros (None, Status, ...)
// collide with SFML and the engine's own names.
#include <string>

namespace qle::platform {

// Shows a modal box on the default display and blocks until the player closes it. False when no display
// connection could be made (the caller then falls back to standard error).
bool showX11MessageBox(const std::wstring& text, const std::wstring& caption);

} // namespace qle::platform
