// Xlib lives in its own file: its None macro clashes with SFML's headers.
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace qle {

bool displayAvailable(std::string& reason) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        reason = "no display: DISPLAY is not set (start an X server or run under xvfb-run)";
        return false;
    }
    // The graphics library ends the process when it cannot open the display, so try first.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        reason = std::string("no display: cannot open the X display \"") + name + "\"";
        return false;
    }
    XCloseDisplay(display);
    return true;
}

} // namespace qle
