#pragma once
// The games this process plays, and which one the exported functions act on. The host is the only room that
// knows which game is current: below it every function is handed the game it works on.
#include "services/Game.h"

namespace qle {

// The current game; the first one is made on first use (a launcher or an editor plays one game).
Game& currentGame();
// Makes game the current one (tests that run two games side by side); it must outlive its time as current.
void setCurrentGame(Game& game);
// Back to the first game.
void restoreFirstGame();

} // namespace qle
