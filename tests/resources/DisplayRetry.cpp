// Xvfb now and then drops a connection that arrives while another client connects, which happens when test
// programs run in parallel on one virtual display. The media library aborts the process when its display
// connection fails, so this test program retries the connection for a while. Defined here, it takes the
// place of the X library's function for every library the program loads.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" __attribute__((visibility("default"))) Display* XOpenDisplay(const char* name) {
    using OpenFn = Display* (*)(const char*);
    static const auto real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    if (!real) return nullptr;
    if (!name && !std::getenv("DISPLAY")) return real(name); // nothing to wait for
    for (int attempt = 0;; ++attempt) {
        if (Display* display = real(name)) return display;
        if (attempt == 30) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 10 * attempt));
    }
}
