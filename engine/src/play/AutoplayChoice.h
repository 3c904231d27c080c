#pragma once
// Autoplay through choices: at a wait for a button choice, autoplay takes a screenshot and clicks a choice
// button, the first in reading order or the one the run was told to pick.

namespace qle {
class Game;
}

namespace qle::play {

// One frame: acts when the current script waits for a button choice and the choice buttons are settled.
void stepAutoplayChoice(Game& game);

} // namespace qle::play
