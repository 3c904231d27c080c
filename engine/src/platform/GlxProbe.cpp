// Xlib lives in its own file: its None macro clashes with SFML's headers.
#include "platform/GlxProbe.h"

#include <X11/Xlib.h>

#include "platform/X11Display.h"

namespace qle::platform {

bool glxAvailable(std::string& reason) {
    if (!displayAvailable(reason)) return false; // keeps a connection open: the server does not reset
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        reason = "no display: cannot open the X display";
        return false;
    }
    int opcode = 0, event = 0, error = 0;
    const bool glx = XQueryExtension(display, "GLX", &opcode, &event, &error) != 0;
    XCloseDisplay(display);
    if (!glx) reason = "no OpenGL: the X server offers no GLX";
    return glx;
}

} // namespace qle::platform
