#include "services/Redraw.h"

#include <cstdlib>
#include <cstring>

namespace qle::redraw {

namespace {
int g_mode = -1;       // -1 until read from the environment
bool g_changed = true; // nothing has been presented yet
} // namespace

Mode mode() {
    if (g_mode < 0) {
        const char* value = std::getenv("QUILLANE_REDRAW");
        g_mode = static_cast<int>(value && std::strcmp(value, "always") == 0 ? Mode::always : Mode::onChange);
    }
    return static_cast<Mode>(g_mode);
}

void setMode(Mode m) {
    g_mode = static_cast<int>(m);
    g_changed = true;
}

void markChanged() {
    g_changed = true;
}

bool changePending() {
    return g_changed;
}

void clearChange() {
    g_changed = false;
}

} // namespace qle::redraw
