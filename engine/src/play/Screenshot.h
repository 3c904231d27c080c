#pragma once
// F12: a PNG of the scene in the player's data folder (Screenshots/), where the player finds it.

namespace qle {
class Game;
}

namespace qle::play {

// Writes Screenshots/shot-<date>-<time>.png (a number added when that name is taken) through the atomic
// writer; the first screenshot of a run says on the terminal and in the log where they go. False when
// there is no scene or the file could not be written (logged).
bool writeScreenshot(Game& game);

} // namespace qle::play
