/*
 * Shows a modal box on its own Xlib connection. showX11MessageBox lets one caller in at a time,
 * opens the default display, installs an error handler that ignores errors, and hands off to
 * runBox. runBox wraps the text, loads a font, sizes the window from the widest line, then maps
 * the window. It loops on events, redrawing on the last Expose of a burst and leaving on a closing
 * event or a stop request. The GC and window are released before the connection closes, and the
 * earlier handler comes back afterwards.
 */
#include "platform/MessageBoxX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/StopSignals.h"
#include "platform/Utf8.h"

namespace qle::platform {
namespace {
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMinWidth = 240;
// Counted in characters, not pixels: wrapLines cuts lines without regard to word boundaries.
constexpr size_t kWrapColumns = 100;

// Xlib's default error handler ends the process; a box must never do that (a bad atom or a font the server
// lacks is not worth a crash), so errors are ignored while a box is up.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Splits at '\n', cuts at kWrapColumns characters and drops '\r'. A 250-character line gives lines
// of 100, 100 and 50. Empty text still gives one empty line so layout has a row, while "a\n" gives
// just "a".
std::vector<std::wstring> wrapLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::wstring current;
    for (wchar_t c : text) {
        if (c == L'\n' || current.size() >= kWrapColumns) {
            lines.push_back(current);
            current.clear();
            if (c == L'\n') continue;
        }
        if (c != L'\r') current += c;
    }
    if (!current.empty() || lines.empty()) lines.push_back(current);
    return lines;
}

// Text drawing with a core font: a two-byte ISO 10646 font when the server has one (most of Unicode's
// basic plane), otherwise the always-present "fixed" font with Latin-1 and '?' for the rest.
class BoxFont {
public:
    explicit BoxFont(Display* display) : m_display(display) {
        m_font = XLoadQueryFont(display, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1");
        if (!m_font) m_font = XLoadQueryFont(display, "fixed");
    }
    ~BoxFont() {
        if (m_font) XFreeFont(m_display, m_font);
    }
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;

    // Two pixels of leading. Without any font, the fallback numbers (15, 11, six pixels a
    // character) keep layout working.
    int lineHeight() const { return m_font ? m_font->ascent + m_font->descent + 2 : 15; }
    int ascent() const { return m_font ? m_font->ascent : 11; }
    void select(GC gc) const {
        if (m_font) XSetFont(m_display, gc, m_font->fid);
    }
    int width(const std::wstring& s) const {
        if (!m_font) return static_cast<int>(s.size()) * 6;
        std::vector<XChar2b> wide = toChar2b(s);
        // A two-byte font is measured with the 16-bit call. Otherwise one Latin-1 byte per
        // character, so s.size() matches the narrow string's length.
        return isWide() ? XTextWidth16(m_font, wide.data(), static_cast<int>(wide.size()))
                        : XTextWidth(m_font, toLatin1(s).c_str(), static_cast<int>(s.size()));
    }
    void draw(Window w, GC gc, int x, int y, const std::wstring& s) const {
        if (isWide()) {
            std::vector<XChar2b> wide = toChar2b(s);
            XDrawString16(m_display, w, gc, x, y, wide.data(), static_cast<int>(wide.size()));
        } else {
            const std::string narrow = toLatin1(s);
            XDrawString(m_display, w, gc, x, y, narrow.c_str(), static_cast<int>(narrow.size()));
        }
    }

private:
    // max_byte1 above 0 means glyphs are indexed by two bytes, as in the iso10646 font; the
    // single-row "fixed" font has 0.
    bool isWide() const { return m_font && m_font->max_byte1 > 0; }
    static std::vector<XChar2b> toChar2b(const std::wstring& s) {
        std::vector<XChar2b> out;
        for (wchar_t c : s) {
            // Two bytes cannot reach past the basic plane. For example, U+4E2D becomes {0x4E,
            // 0x2D} and U+1F600 becomes '?'.
            const unsigned v = static_cast<unsigned>(c) > 0xFFFF ? '?' : static_cast<unsigned>(c);
            out.push_back(XChar2b{static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF)});
        }
        return out;
    }
    static std::string toLatin1(const std::wstring& s) {
        std::string out;
        for (wchar_t c : s)
            out += static_cast<unsigned>(c) > 0xFF ? '?' : static_cast<char>(c);
        return out;
    }
    Display* m_display;
    XFontStruct* m_font = nullptr;
};

struct BoxGeometry {
    int width, height, buttonX, buttonY;
};

BoxGeometry layout(Display* display, const BoxFont& font, const std::vector<std::wstring>& lines) {
    int textWidth = 0;
    for (const auto& line : lines)
        textWidth = std::max(textWidth, font.width(line));
    BoxGeometry g{};
    g.width =
        std::min(std::max(kMinWidth, textWidth + 2 * kMargin), DisplayWidth(display, DefaultScreen(display)));
    const int textHeight = static_cast<int>(lines.size()) * font.lineHeight();
    g.height = textHeight + 3 * kMargin + kButtonHeight;
    g.buttonX = (g.width - kButtonWidth) / 2;
    g.buttonY = g.height - kMargin - kButtonHeight;
    return g;
}

Window createBoxWindow(Display* display, const BoxGeometry& g, const std::string& title) {
    const int screen = DefaultScreen(display);
    // Centred on the default screen, clamped at 0 so a box wider or taller than the screen starts
    // at its top-left corner.
    const int x = std::max(0, (DisplayWidth(display, screen) - g.width) / 2);
    const int y = std::max(0, (DisplayHeight(display, screen) - g.height) / 2);
    Window w = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(g.width),
                                   static_cast<unsigned>(g.height), 1, BlackPixel(display, screen),
                                   WhitePixel(display, screen));
    XSizeHints* hints = XAllocSizeHints();
    // Equal minimum and maximum sizes ask the window manager not to resize the box, whose button
    // position is fixed by the geometry.
    hints->flags = PPosition | PMinSize | PMaxSize;
    hints->x = x;
    hints->y = y;
    hints->min_width = hints->max_width = g.width;
    hints->min_height = hints->max_height = g.height;
    XSetWMNormalHints(display, w, hints);
    XFree(hints);
    XStoreName(display, w, title.c_str());
    // WM_NAME from XStoreName gets the same bytes, and _NET_WM_NAME marks them as UTF-8 for window
    // managers that read it.
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
    // The masks match what runBox and closesBox handle. ClientMessage needs no mask, and
    // StructureNotify brings the DestroyNotify that ends the loop.
    XSelectInput(display, w, ExposureMask | KeyPressMask | ButtonReleaseMask | StructureNotifyMask);
    return w;
}

void drawBox(Display* display, Window w, GC gc, const BoxFont& font, const BoxGeometry& g,
             const std::vector<std::wstring>& lines) {
    XClearWindow(display, w);
    // X draws text from its baseline, so the first line's baseline lies one ascent below the top
    // margin.
    int y = kMargin + font.ascent();
    for (const auto& line : lines) {
        font.draw(w, gc, kMargin, y, line);
        y += font.lineHeight();
    }
    XDrawRectangle(display, w, gc, g.buttonX, g.buttonY, kButtonWidth, kButtonHeight);
    const std::wstring ok = L"OK";
    // Centres "OK" by its measured width. Vertically, with ascent 11 and height 26, the baseline
    // falls at buttonY + 18 − 1.
    font.draw(w, gc, g.buttonX + (kButtonWidth - font.width(ok)) / 2,
              g.buttonY + (kButtonHeight + font.ascent()) / 2 - 1, ok);
    XFlush(display);
}

bool closesBox(const XEvent& event, const BoxGeometry& g, Atom deleteAtom) {
    switch (event.type) {
    case KeyPress: {
        // Index 0 is the unshifted keysym, so Shift or Caps Lock do not change which keys close
        // the box.
        KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
        return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
    }
    case ButtonRelease:
        // Only a left-button release inside the button's half-open rectangle, in window
        // coordinates, counts.
        return event.xbutton.button == Button1 && event.xbutton.x >= g.buttonX &&
               event.xbutton.x < g.buttonX + kButtonWidth && event.xbutton.y >= g.buttonY &&
               event.xbutton.y < g.buttonY + kButtonHeight;
    case ClientMessage:
        // WM_DELETE_WINDOW arrives this way only because runBox registers it with XSetWMProtocols.
        return static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom;
    case DestroyNotify:
        return true;
    default:
        return false;
    }
}

// The next event of the box, or false when a stop signal arrived first (a logout must not wait for a click
// that will never come). The wait wakes at least every kStopCheckMs: a signal may land on another thread.
bool nextEvent(Display* display, XEvent& event) {
    constexpr int kStopCheckMs = 100;
    // XPending also flushes output. The poll timeout bounds each wait so a stop noted on another
    // thread is seen within 100 ms.
    while (!XPending(display)) {
        if (stopRequested()) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, kStopCheckMs);
    }
    XNextEvent(display, &event);
    return true;
}

void runBox(Display* display, const std::wstring& text, const std::wstring& caption) {
    const std::vector<std::wstring> lines = wrapLines(text);
    BoxFont font(display);
    const BoxGeometry g = layout(display, font, lines);
    const std::string title = caption.empty() ? "Quillane" : toUtf8(caption);
    Window w = createBoxWindow(display, g, title);
    // With the protocol registered, the window manager's close button sends a message instead of
    // ending the connection.
    Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, w, &deleteAtom, 1);
    GC gc = XCreateGC(display, w, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    font.select(gc);
    XMapRaised(display, w);
    XFlush(display);
    for (;;) {
        XEvent event;
        if (!nextEvent(display, event)) break;
        // Only the last Expose of a burst (count 0) redraws, so the box is drawn once per burst
        // rather than once per rectangle.
        if (event.type == Expose && event.xexpose.count == 0) drawBox(display, w, gc, font, g, lines);
        if (closesBox(event, g, deleteAtom)) break;
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, w);
    // Waits until the server has handled the destroy before the connection closes.
    XSync(display, False);
}
} // namespace

// False only when no display opens; true also when a stop signal ended the box early.
bool showX11MessageBox(const std::wstring& text, const std::wstring& caption) {
    // One box at a time: the error handler is process-wide and each box is modal anyway.
    static std::mutex boxMutex;
    std::lock_guard<std::mutex> lock(boxMutex);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // The handler is process-wide; it is put back only after the connection closes, so errors
    // raised while closing are ignored too.
    auto previous = XSetErrorHandler(ignoreXError);
    runBox(display, text, caption);
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return true;
}

} // namespace qle::platform
