#pragma once
// A player's file (a save slot, global0.xml, Config.xml) that cannot be written. The cause is said to the
// player once, in their words ("the disk is full", "nowhere to save"), not once per attempt and not in the
// engine's function names: the first failure of a kind is an ERROR (a box during play, a count in autoplay),
// later ones of the same kind are WARNING lines in debug.txt, until a write succeeds again.
#include <string>

namespace qle::writetrouble {

enum class Kind { diskFull, notWritable, other };

// What kept path from being written: the error of the failed step (errno), else what its folder shows now.
Kind kindOf(const std::string& path, int error);

// Reports that path could not be written. detail: the writer's own words for debug.txt ("the quick slot was
// not saved"); error: the errno of the failed step (0 when unknown).
void report(const std::string& path, const std::wstring& detail, int error);

// A player's file was written: a trouble said before is said again if it comes back.
void noteWritten();

} // namespace qle::writetrouble
