#pragma once
// The X display: whether one can be opened, its size and usable area, the legacy window title, and what
// happens when the connection is lost. Xlib stays in the .cpp (its None macro clashes with SFML's).
#include <string>

namespace qle::platform {

// True when an X display can be opened; otherwise reason says what is missing.
bool displayAvailable(std::string& reason);
// True when a window with an OpenGL context can be made on the display: it can be opened and its server
// offers GLX with a visual OpenGL can draw on. Otherwise reason says what is missing ("no usable visual"
// and why). Asked before any window is made: without GLX (many VNC servers, some remote desktops) the
// graphics library crashes inside its window's constructor.
bool graphicsAvailable(std::string& reason);
// Size and colour depth of the default screen, read without opening another connection; false without a
// display.
bool desktopSize(unsigned& width, unsigned& height, unsigned& depth);
// When the connection to the X server is lost (the server ended, the session was closed), onLost runs (it
// must not use the display) and the process ends with exit code 5, instead of Xlib's exit code 1 with
// nothing saved.
void watchForDisplayLoss(void (*onLost)());
// Sets the window's legacy WM_NAME and WM_ICON_NAME as well as the graphics library's UTF-8 title.
void setLegacyWindowTitle(unsigned long window, const std::string& utf8);
// The part of the screen a window may use: the desktop less the panels a window manager reserves (the whole
// screen without one).
bool usableArea(unsigned& width, unsigned& height);
} // namespace qle::platform
