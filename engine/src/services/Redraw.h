#pragma once
// Whether a game's next frame must be drawn (each game keeps its own marks). The engine draws and presents a
// frame only when the picture can have changed since the last one it presented: anything that may change what
// is seen (a script line run, a queued task, a window or input event, an entity that changes by itself) marks
// the scene changed, and the frame clears the mark once it has presented. A change known to stay within an
// area of the scene (a still wait icon's blink) marks only that area, and a frame with nothing else to show
// redraws just that area of the scene texture. QUILLANE_REDRAW=always draws every frame instead.
#include <SFML/Graphics/Rect.hpp>

namespace qle {
class Game;
}

namespace qle::redraw {

enum class Mode { onChange, always };

// The mode from QUILLANE_REDRAW (read once; "always" forces a redraw every frame), unless a test set one.
Mode mode();
void setMode(Mode m);

// Something visible may have changed: the next frame draws.
void markChanged(Game& game);
// Something visible may have changed, only within area (pixels of the scene texture).
void markArea(Game& game, const sf::IntRect& area);
// True when a change is waiting to be drawn.
bool changePending(Game& game);
// True when the only changes waiting are areas; area is then the smallest rectangle holding them all.
bool onlyAreaPending(Game& game, sf::IntRect& area);
// The frame presented the scene as it stands now.
void clearChange(Game& game);

} // namespace qle::redraw
