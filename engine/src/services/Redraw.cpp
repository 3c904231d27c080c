/*
 * Keeps each game's redraw marks as a part of the Game: markChanged sets a whole-scene flag,
 * markArea grows one bounding rectangle, and the frame loop asks changePending or onlyAreaPending
 * before drawing, then calls clearChange once it has presented. The redraw mode is shared by all
 * games and is read from the environment on the first mode() call, unless setMode ran first.
 */
#include "services/Redraw.h"

#include "services/Game.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qle::redraw {

namespace {
int g_mode = -1; // -1 until read from the environment; the same for every game

// A game's marks.
struct Marks {
    bool changed = true;  // nothing has been presented yet
    bool hasArea = false; // an area changed (meaningful while changed is false)
    sf::IntRect area;
};

Marks& marksOf(Game& game) {
    return game.part<Marks>();
}

// Gives the bounding box of both, not their exact union: {0,0,10,10} and {20,20,5,5} give
// {0,0,25,25}.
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
}

void markChanged(Game& game) {
    marksOf(game).changed = true;
}

void markArea(Game& game, const sf::IntRect& area) {
    // An empty or inverted area never sets hasArea and never widens the box.
    if (area.width <= 0 || area.height <= 0) return;
    Marks& m = marksOf(game);
    m.area = m.hasArea ? united(m.area, area) : area;
    m.hasArea = true;
}

bool changePending(Game& game) {
    const Marks& m = marksOf(game);
    return m.changed || m.hasArea;
}

bool onlyAreaPending(Game& game, sf::IntRect& area) {
    const Marks& m = marksOf(game);
    // A full change wins, because the whole scene must be drawn and the area alone would not cover
    // it.
    if (m.changed || !m.hasArea) return false;
    area = m.area;
    return true;
}

void clearChange(Game& game) {
    Marks& m = marksOf(game);
    m.changed = false;
    m.hasArea = false;
}

} // namespace qle::redraw
