#pragma once
// The skip reading method (textReadMethod 2) and the frame's reading step. Skip continues a script that
// stopped for the reader at once, and keeps doing so within one update for as long as a time budget allows,
// so a whole chapter already read passes in a few frames instead of one page a frame.
#include <cstdint>

namespace qle {

class Game;
struct NovelState;
} // namespace qle

namespace qle::play {

// Longest time the reading step of one update spends on skipping; the frame then draws and handles events.
// Skipping shows about 35 frames a second: with 8 ms, drawing the frames took half of the skip's time.
constexpr int64_t kSkipBudgetMs = 25;
// The same budget under a driven clock (a recording or its replay), in pages.
constexpr int kDrivenSkipPages = 64;

// One check of skip reading: when the current text box has nothing flowing and the current parser waits
// for the reader (PARSE_FIN) or for time (SYNC_EXEC), it reads on. True when it let the parser go on.
bool applySkipRead(Game& game, NovelState& state);

// Step 10 of the frame: the reading method, then the parser stack; in skip mode repeated (entities,
// queued tasks, reading method, parser) until the script waits for something skip does not pass (a
// button, a message box, text input, a movie, unread text when only read text is skipped) or the budget
// is spent.
void stepReading(Game& game);

// Headless play without screenshots: read everything as skip does, read or not (the reading method is
// set back to skip whenever it changed).
void setSkipEverything(Game& game, bool on);
bool skipEverything(Game& game);

} // namespace qle::play
