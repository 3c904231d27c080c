// Xlib lives in its own file: its None macro clashes with SFML's headers.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace qle::play {

namespace {

// Kept open for the life of the process. An X server such as Xvfb resets when its last client leaves, and
// a connection attempt during the reset is refused; the graphics library ends the process when its own
// connection is refused (it connects and disconnects several times while a window is made). Staying
// connected means the server never resets under the library's feet; the first connection retries.
Display* g_probe = nullptr;

Display* connectWithRetries() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

} // namespace

bool displayAvailable(std::string& reason) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        reason = "no display: DISPLAY is not set (start an X server or run under xvfb-run)";
        return false;
    }
    if (!g_probe) g_probe = connectWithRetries();
    if (!g_probe) {
        reason = std::string("no display: cannot open the X display \"") + name + "\"";
        return false;
    }
    return true;
}

bool desktopSize(unsigned& width, unsigned& height) {
    std::string reason;
    if (!displayAvailable(reason)) return false;
    const int screen = DefaultScreen(g_probe);
    width = static_cast<unsigned>(DisplayWidth(g_probe, screen));
    height = static_cast<unsigned>(DisplayHeight(g_probe, screen));
    return true;
}

} // namespace qle::play
