#pragma once
// Looks at real X11 windows from a test: find by title, size, pixels, and the window manager's close request.
// Include after any other SFML header (Xlib's None macro).
#include <SFML/Window/Window.hpp>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace qltest {

class X11Probe {
public:
    // Windows may vanish while they are inspected: X errors are ignored instead of ending the test.
    // Xvfb may refuse a connection that follows another one's close closely: retry a few times.
    X11Probe() {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        for (int i = 0; i < 20 && !m_display; ++i) {
            m_display = XOpenDisplay(nullptr);
            if (!m_display) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~X11Probe() {
        if (m_display) XCloseDisplay(m_display);
    }
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool ok() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    // First window below the root whose title is exactly title; 0 when none appears within timeoutMs.
    Window waitForWindow(const std::string& title, int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (Window w = find(DefaultRootWindow(m_display), title)) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return 0;
    }

    XWindowAttributes attributes(Window w) {
        XWindowAttributes attr{};
        XGetWindowAttributes(m_display, w, &attr);
        return attr;
    }

    // The presented pixel as 0xRRGGBB.
    uint32_t pixel(Window w, int x, int y) {
        XImage* image = XGetImage(m_display, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xFFFFFFFFu;
        const auto value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return value;
    }

    // An engine window of this process presents its frames over the graphics library's own X connection,
    // which the probe's connection does not see. A round trip on that connection (the display of the
    // window's current OpenGL context) returns once the server has handled everything sent before it: the
    // window's mapping, the presented frame. Pixels read after it are the frame's, without waiting and
    // reading again. False when the window has no context to activate.
    static bool syncWithWindow(sf::Window& window) {
        if (!window.setActive(true)) return false;
        ::Display* own = glXGetCurrentDisplay();
        if (!own) return false;
        XSync(own, False);
        return true;
    }

    // What a window manager sends when the player clicks the close button.
    void requestClose(Window w) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, w, False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    Window find(Window at, const std::string& title) {
        char* name = nullptr;
        if (XFetchName(m_display, at, &name) && name) {
            const bool match = title == name;
            XFree(name);
            if (match) return at;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, at, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i)
            found = find(children[i], title);
        if (children) XFree(children);
        return found;
    }

    Display* m_display = nullptr;
};

} // namespace qltest
