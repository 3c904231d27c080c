#include "services/Redraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qle::redraw {

namespace {
int g_mode = -1;        // -1 until read from the environment
bool g_changed = true;  // nothing has been presented yet
bool g_hasArea = false; // an area changed (meaningful while g_changed is false)
sf::IntRect g_area;

sf::IntRect united(const sf::IntRect& a, const sf::IntRect& b) {
    const int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const int right = std::max(a.left + a.width, b.left + b.width);
    const int bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}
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

void markArea(const sf::IntRect& area) {
    if (area.width <= 0 || area.height <= 0) return;
    g_area = g_hasArea ? united(g_area, area) : area;
    g_hasArea = true;
}

bool changePending() {
    return g_changed || g_hasArea;
}

bool onlyAreaPending(sf::IntRect& area) {
    if (g_changed || !g_hasArea) return false;
    area = g_area;
    return true;
}

void clearChange() {
    g_changed = false;
    g_hasArea = false;
}

} // namespace qle::redraw
