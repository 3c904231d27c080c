#pragma once
// Script text helpers of the save slots: lines of a script, the anchor that finds a saved line again after
// the script was edited, and the one command form a saved looping tween may take.
#include <cstdint>
#include <string>
#include <vector>

namespace qle {
class Game;
}

namespace qle::play {

// The script's lines, line 1 at index 0, without line ends.
std::vector<std::wstring> splitScriptLines(const std::wstring& text);

// FNV-1a over the line's text with surrounding blanks dropped.
uint32_t scriptLineHash(const std::wstring& line);

// Where line n (1-based) stands: the nearest bookmark above it (empty: none) and the distance from it.
struct LineAnchor {
    std::wstring bookmark;
    int32_t offset = 0;
    uint32_t hash = 0;
};
LineAnchor anchorOf(const std::vector<std::wstring>& lines, int32_t n, const std::wstring& bookmarkWord);

// The line a saved anchor points to in the (perhaps edited) script: savedLine when its text still has the
// hash, else the matching line nearest to bookmark + offset, else the nearest match anywhere; -1 when no
// line matches.
int32_t relocateLine(const std::vector<std::wstring>& lines, int32_t savedLine, const LineAnchor& anchor,
                     const std::wstring& bookmarkWord);

// True for "loop <mode> [x<count>] <tween command> ...": the only command a saved looping tween may run.
bool loopTweenCommand(Game& game, const std::wstring& cmd);

} // namespace qle::play
