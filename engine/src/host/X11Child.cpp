#include "host/X11Child.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

#include "platform/DebugOutput.h"
#include "play/Play.h"
#include "support/LogFormatted.h"
#include "support/NHelper.h"

namespace qle {

namespace {

int g_xErrors = 0;

int countXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

} // namespace

bool X11Child::create(QlNativeWindow parent, int width, int height, const wchar_t* logTag) {
    std::string reason;
    const bool sizeOk = width > 0 && height > 0 && width <= 16384 && height <= 16384 && parent != 0;
    if (!sizeOk || !platform::graphicsAvailable(reason)) {
        // The editor's user reads what is missing on the terminal too: the log may not be open yet.
        if (!reason.empty())
            platform::terminalOutput("quillane: cannot open the render window: " + reason + "\n");
        LogFormatted(Severity::error, L"\n[%s] ERROR: no child window (parent %i, size %ix%i) %s \n", logTag,
                     static_cast<int>(parent), width, height, NHelper::s2ws(reason).c_str());
        return false;
    }
    destroy();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    m_display = display;
    // Xlib's default error handler ends the process, and a host may pass a stale window id.
    g_xErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countXError);
    m_window = XCreateSimpleWindow(display, static_cast<Window>(parent), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(display, m_window, "renderwindow");
    XMapWindow(display, m_window);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_xErrors == 0) return true;
    LogFormatted(Severity::error, L"\n[%s] ERROR: parent window %i not usable \n", logTag,
                 static_cast<int>(parent));
    destroy();
    return false;
}

void X11Child::destroy() {
    if (!m_display) return;
    auto* display = static_cast<Display*>(m_display);
    // The render window that stood on the child was closed through the graphics library's own connection,
    // whose last requests on the child (the cursor put back) may still wait in its buffer. Send them while
    // the child exists: the server would refuse them afterwards, and Xlib's default error handler ends the
    // process. The current OpenGL context, when there is one, belongs to that connection.
    if (Display* graphics = glXGetCurrentDisplay()) XSync(graphics, False);
    XErrorHandler previous = XSetErrorHandler(countXError);
    if (m_window) XDestroyWindow(display, static_cast<Window>(m_window));
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    m_display = nullptr;
    m_window = 0;
}

} // namespace qle
