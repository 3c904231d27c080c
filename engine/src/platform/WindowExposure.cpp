#include "platform/WindowExposure.h"

#include <X11/Xlib.h>

namespace qle::platform {

namespace {
Display* g_display = nullptr; // open from the first frame to the engine's shutdown
unsigned long g_window = 0;
bool g_unavailable = false;
} // namespace

bool windowExposed(unsigned long window) {
    if (window == 0 || g_unavailable) return false;
    if (!g_display && !(g_display = XOpenDisplay(nullptr))) {
        g_unavailable = true; // without a connection of its own the frame draws on every other change
        return false;
    }
    bool exposed = false;
    if (window != g_window) {
        // Expose events are not exclusive to the window's owner: a second connection may ask for them.
        XSelectInput(g_display, window, ExposureMask | StructureNotifyMask | VisibilityChangeMask);
        XFlush(g_display);
        g_window = window;
        exposed = true;
    }
    while (XPending(g_display) > 0) {
        XEvent event;
        XNextEvent(g_display, &event);
        exposed = true; // exposure, mapping, size, place or visibility: all call for the picture again
    }
    return exposed;
}

int exposureWatchFd() {
    if (!g_display) return -1;
    if (XEventsQueued(g_display, QueuedAlready) > 0) return -1; // handled at the next update anyway
    return ConnectionNumber(g_display);
}

void stopWatchingWindow() {
    if (g_display) XCloseDisplay(g_display);
    g_display = nullptr;
    g_window = 0;
    g_unavailable = false;
}

} // namespace qle::platform
