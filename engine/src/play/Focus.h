#pragma once
// Playing without a mouse: a focus that the keyboard and a gamepad move among the buttons and sliders that
// can take input now, shown as a ring the engine draws. Nothing of it shows until the player presses a
// focus key (Tab, an arrow, the pad's d-pad or stick): a game never played by keyboard looks and logs as
// it did before. docs/scripting.md has the keys, the pad's map and the settings.
#include <string>
#include <vector>

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include "entities/Entity.h"

namespace sf {
class RenderTarget;
}

namespace qle {

class Game;
struct NovelState;
} // namespace qle

namespace qle::play {

// Told the caption of each button the focus moves to (its label's text, else its name).
using FocusObserver = void (*)(const std::wstring& caption);
void setFocusObserver(FocusObserver observer);

enum class FocusMove : uint8_t { next, previous, up, down, left, right };

// The buttons and sliders that can take input now, in reading order: top to bottom, then left to right,
// then the higher layer first.
std::vector<EntityPtr> focusCandidates(Game& game, NovelState& vars);
// Shows the ring: on the focused entity when it can still take input, else moves the focus. False when
// nothing can take the focus.
bool moveFocus(Game& game, FocusMove move);
// Enter, Space or the pad's activate button on the focused entity while the ring is shown. False when the
// ring is hidden or its entity can no longer take input (the key then does what it did before).
bool activateFocus(Game& game);
// A focused slider moves one step (a twentieth of its range) up (+1) or down (-1); false when no slider
// is focused or the ring is hidden.
bool stepFocusedSlider(Game& game, int direction);

// A keyboard key offered to the focus before its other uses (Tab, the arrows, Enter, Space); true when
// the focus used it.
bool focusKeyPressed(Game& game, sf::Keyboard::Key key, bool shift);

bool focusRingShown(Game& game);
// A mouse click hides the ring; the focus stays where it was for the next focus key.
void hideFocusRing(Game& game);
// Escape and the pad's back button put a shown ring away before they act as a right click: a player who
// only has keys gets back to reading with Enter. False when no ring was shown.
bool dismissFocusRing(Game& game);
// Whether the ring is shown on this entity (the hover pass then keeps its touched look).
bool holdsFocus(const NEntity& entity);
// The ring around the focused entity, drawn over the scene while it is shown.
void drawFocusRing(Game& game, sf::RenderTarget& target);
// A new game or a closed engine starts without focus.
void forgetFocus(Game& game);

// A gamepad event (buttons, d-pad, left stick, pads plugged in or out).
void UpdateGamepad(Game& game, const sf::Event& event);

} // namespace qle::play
