#pragma once
// A plain X11 child window of a host's window, on which an SFML render window is created (the editor's game
// window, the particle tool's preview).
#include "quillane/Engine.h"

namespace qle {

class X11Child {
public:
    X11Child() = default;
    ~X11Child() { destroy(); }
    X11Child(const X11Child&) = delete;
    X11Child& operator=(const X11Child&) = delete;

    // A mapped child of parent at (0, 0), width x height, titled "renderwindow"; false (logged under
    // logTag) when no display is reachable or the parent is not usable.
    bool create(QlNativeWindow parent, int width, int height, const wchar_t* logTag);
    // Destroys the child window; the render window on it must be gone first.
    void destroy();
    QlNativeWindow window() const { return m_window; }

private:
    void* m_display = nullptr; // owns the child window: closing it would destroy the window
    QlNativeWindow m_window = 0;
};

} // namespace qle
