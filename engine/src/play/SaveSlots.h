#pragma once
// Save slots: a screenshot (stem + ".png") and an XML document (stem + ".xml") that capture the running
// game, and loading them back. The stem is relative to the game folder (behind the path prefix).
#include <string>

namespace sf {
class Image;
}

namespace qle {
class Game;
}

namespace qle::play {

// Writes the slot and returns once its files are in place; false (logged as an ERROR) when anything failed,
// in which case the slot's previous files are left as they were.
bool saveSaveData(Game& game, const std::wstring& stem);
// The game's save (buttons, quickSave): the scene is taken on the frame thread, then the picture is encoded
// and both files are written by a background job, with the same order and the same failure handling (the
// ERROR is logged when the job fails). False when the scene could not be taken.
bool saveSaveDataInBackground(Game& game, const std::wstring& stem);
// Waits for a slot still being written. Saving, loading, deleting a slot and closing the engine do first.
void finishSaving();
// Reads and checks the whole slot first; a slot that cannot be loaded is refused with an ERROR and the
// running game is left exactly as it was. True when the slot was loaded.
bool loadSaveData(Game& game, const std::wstring& stem);

// The steps of a save (also measured on their own by the benchmark): the screenshot of the scene as a slot
// shows it, and writing the slot's two files (base is the path without extension) atomically, picture
// first; on failure the reason is in failure and the old files stay.
bool captureSlotScreenshot(Game& game, sf::Image& out);
bool writeSlotFiles(const std::string& base, const sf::Image& image, const std::string& document,
                    std::wstring& failure);

} // namespace qle::play
