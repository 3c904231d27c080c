#pragma once
// Rolling back: each page the reader is shown is kept as the save slot's document of the game at that
// moment (scene, text boxes, variables, music, parser stack), without what the running game keeps anyway
// (the backlog's lines: only their count is kept, and the backlog is cut back to it). Stepping back applies
// the page's document as a slot load does and drops the pages after it; reading on takes new pages.
#include <cstddef>
#include <cstdint>

namespace qle {
class Game;
}

namespace qle::play {

// A page is where the story waits for the reader: a text wait or a choice of buttons. The frame notes it at
// the start of an update (before input can move the story on) and after the reading step (afterReading).
// While skipping, a page is kept only once it stayed for a whole update, so skipping through a chapter
// takes no page at all but the one it stops at.
void notePage(Game& game, bool afterReading);
// Steps back the given number of pages (at least one; fewer when fewer are kept). False, with the reason
// logged, when nothing was rolled back: none kept, rollback off, a message box, the backlog or a movie
// showing, a save slot being written or read.
bool rollbackPages(Game& game, int32_t pages);
// Forgets every kept page (a slot was loaded: its game has no past here).
void forgetPages(Game& game);

// What is kept, for tests and the benchmark.
size_t keptPages(Game& game);
size_t keptBytes(Game& game);

} // namespace qle::play
