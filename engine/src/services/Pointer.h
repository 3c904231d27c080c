#pragma once
// Where the pointer is over a game's window, as the window's events last said (window pixels; each game
// keeps its own). Hover looks, clicks and a drawn
// cursor read it here rather than asking the X server: a replayed play has only its recorded events, and a
// round trip per frame is not free either.
#include <SFML/System/Vector2.hpp>

namespace qle {
class Game;
}

namespace qle::pointer {

// The last position an event gave; before any event, the window is asked once (never during a replay: then
// the pointer is outside the window until the first recorded event).
sf::Vector2i windowPixel(Game& game);
void set(Game& game, sf::Vector2i pixel);
// A replay starting: the next read of every game asks again (unless events only count).
void forget();
// True: positions come from events only (a replay).
void setEventsOnly(bool on);

} // namespace qle::pointer
