// The editor's embedding: a plain X11 child window inside the editor's window, with the render window on it.
// SFML first: Xlib's None macro breaks its headers.
#include <SFML/Graphics/RenderWindow.hpp>

#include <X11/Xlib.h>

#include <algorithm>
#include <string>

#include "host/HostState.h"
#include "play/Play.h"
#include "services/Services.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

namespace qle {

namespace {

Display* g_display = nullptr; // owns the child window; closing it would destroy the window
int g_xErrors = 0;

int countXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

} // namespace

bool CreateEditorWindow(QlNativeWindow parent, int width, int height) {
    std::string reason;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || parent == 0 ||
        !play::displayAvailable(reason)) {
        LogFormatted(L"\n[DLL::CreateRenderWindow] ERROR: no child window (parent %i, size %ix%i) %s \n",
                     static_cast<int>(parent), width, height, NHelper::s2ws(reason).c_str());
        return false;
    }
    DestroyEditorWindow();
    g_display = XOpenDisplay(nullptr);
    if (!g_display) return false;
    // Xlib's default error handler ends the process, and a host may pass a stale window id.
    g_xErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countXError);
    const Window child =
        XCreateSimpleWindow(g_display, static_cast<Window>(parent), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(g_display, child, "renderwindow");
    XMapWindow(g_display, child);
    XSync(g_display, False);
    XSetErrorHandler(previous);
    if (g_xErrors != 0) {
        LogFormatted(L"\n[DLL::CreateRenderWindow] ERROR: parent window %i not usable \n",
                     static_cast<int>(parent));
        DestroyEditorWindow();
        return false;
    }
    Services::pRenderWindow = std::make_unique<sf::RenderWindow>(static_cast<sf::WindowHandle>(child));
    Services::nativeWindow = child;
    return true;
}

void DestroyEditorWindow() {
    if (!g_display) return;
    XErrorHandler previous = XSetErrorHandler(countXError);
    if (Services::nativeWindow) XDestroyWindow(g_display, static_cast<Window>(Services::nativeWindow));
    XSync(g_display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(g_display);
    g_display = nullptr;
    Services::nativeWindow = 0;
}

} // namespace qle
