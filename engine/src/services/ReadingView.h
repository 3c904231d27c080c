#pragma once
// What the reading keys change about how a game is shown, kept as a part of the game (Game::part): the game
// menu a right click or Escape opens (Settings MenuScript, read at start-up) and the message window the
// player hid with H or the middle button, which the draw pass leaves out until the next input.
#include <cstdint>
#include <string>

namespace qle {

struct ReadingView {
    static constexpr int32_t kNothingHidden = INT32_MAX;
    std::wstring menuScript; // empty: the game has no game menu
    // Layers from this one up are not drawn (the current text box's layer when the player hid it).
    int32_t hiddenFromLayer = kNothingHidden;
};

} // namespace qle
