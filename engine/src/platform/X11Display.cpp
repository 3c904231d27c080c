// Xlib lives in its own file: its None macro clashes with SFML's headers.
#include "platform/X11Display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace qle::platform {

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

namespace {

// A visual of the default screen that OpenGL can draw on in RGBA (what the graphics library asks for).
bool hasOpenGLVisual(Display* display) {
    XVisualInfo pattern{};
    pattern.screen = DefaultScreen(display);
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &pattern, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        int usesGL = 0, rgba = 0;
        found = glXGetConfig(display, &visuals[i], GLX_USE_GL, &usesGL) == 0 && usesGL &&
                glXGetConfig(display, &visuals[i], GLX_RGBA, &rgba) == 0 && rgba;
    }
    if (visuals) XFree(visuals);
    return found;
}

// What the server lacks for OpenGL; empty when it has it all. Asked once: the answer does not change while
// the connection lasts.
const std::string& graphicsShortfall() {
    static const std::string shortfall = [] {
        const char* name = std::getenv("DISPLAY");
        const std::string server = std::string("the X server of display \"") + (name ? name : "") + "\"";
        int errorBase = 0, eventBase = 0;
        if (!glXQueryExtension(g_probe, &errorBase, &eventBase))
            return "no usable visual: " + server +
                   " has no GLX extension, which OpenGL needs (some VNC servers and remote desktops lack "
                   "it: start the server with GLX, or play on a desktop that has it)";
        if (!hasOpenGLVisual(g_probe))
            return "no usable visual: " + server + " offers GLX but no visual OpenGL can draw on in RGBA";
        return std::string();
    }();
    return shortfall;
}

} // namespace

bool graphicsAvailable(std::string& reason) {
    if (!displayAvailable(reason)) return false;
    reason = graphicsShortfall();
    return reason.empty();
}

bool desktopSize(unsigned& width, unsigned& height, unsigned& depth) {
    std::string reason;
    if (!displayAvailable(reason)) return false;
    const int screen = DefaultScreen(g_probe);
    width = static_cast<unsigned>(DisplayWidth(g_probe, screen));
    height = static_cast<unsigned>(DisplayHeight(g_probe, screen));
    depth = static_cast<unsigned>(DefaultDepth(g_probe, screen));
    return true;
}

namespace {
void (*g_onDisplayLost)() = nullptr;

// Xlib ends the process when this returns; nothing may speak to the X server from here.
int displayLost(::Display*) {
    if (g_onDisplayLost) g_onDisplayLost();
    _exit(5);
}
} // namespace

void watchForDisplayLoss(void (*onLost)()) {
    g_onDisplayLost = onLost;
    XSetIOErrorHandler(&displayLost);
}

void setLegacyWindowTitle(unsigned long window, const std::string& utf8) {
    std::string reason;
    if (window == 0 || !displayAvailable(reason)) return;
    // Window lists and tools that read only the old property show the title too.
    Xutf8SetWMProperties(g_probe, window, utf8.c_str(), utf8.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
    XFlush(g_probe);
}

bool usableArea(unsigned& width, unsigned& height) {
    unsigned depth = 0;
    if (!desktopSize(width, height, depth)) return false;
    // A desktop's panels and docks: the window manager publishes what they leave in _NET_WORKAREA.
    const Atom workArea = XInternAtom(g_probe, "_NET_WORKAREA", True);
    if (workArea == 0) return true;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_probe, DefaultRootWindow(g_probe), workArea, 0, 4, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
        const auto* area = reinterpret_cast<const long*>(data);
        if (area[2] > 0 && area[3] > 0 && area[2] <= static_cast<long>(width) &&
            area[3] <= static_cast<long>(height)) {
            width = static_cast<unsigned>(area[2]);
            height = static_cast<unsigned>(area[3]);
        }
    }
    if (data) XFree(data);
    return true;
}

} // namespace qle::platform
