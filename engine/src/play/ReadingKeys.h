#pragma once
// The reading conventions players bring from other visual novels, as defaults a game's keyTrigger
// overrides: H and the middle button hide the message window, Control held skips, F11 and Alt+Return
// switch full screen, F12 writes a screenshot, and a right click or Escape opens or closes the game menu.
#include <SFML/Window/Event.hpp>

namespace qle {
class Game;
}

namespace qle::play {

// Offered every input event in game mode before the other handlers; true when the event was used here.
bool onReadingKey(Game& game, const sf::Event& event);
// A right click or Escape that nothing else took: closes the backlog, or opens the game menu while the
// story waits for the reader, or closes the game menu when it is open. True when it did one of them.
bool toggleGameMenu(Game& game);
// The window lost the focus: a held Control ends its skip (its release goes to another window).
void releaseHeldKeys(Game& game);

} // namespace qle::play
