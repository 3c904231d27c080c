#pragma once
// Save slots: a screenshot (stem + ".png") and an XML document (stem + ".xml") that capture the running
// game, and loading them back. The stem is relative to the game folder (behind the path prefix).
#include <string>

namespace qle::play {

// Writes the slot; false (logged as an ERROR) when anything failed, in which case the slot's previous files
// are left as they were.
bool saveSaveData(const std::wstring& stem);
// Reads and checks the whole slot first; a slot that cannot be loaded is refused with an ERROR and the
// running game is left exactly as it was. True when the slot was loaded.
bool loadSaveData(const std::wstring& stem);

} // namespace qle::play
