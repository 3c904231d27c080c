#pragma once
// Autoplay: a game played through by itself (qlplay --autoplay), the exports' work on the game they are
// handed.
namespace qle {
class Game;
}

namespace qle::play {

// Turns autoplay on for game; shotsDir (may be empty or null) receives a screenshot at every stop.
void startAutoplay(Game& game, const wchar_t* shotsDir);
// One autoplay step after a frame; true once the main script has ended.
bool updateAutoplay(Game& game);

} // namespace qle::play
