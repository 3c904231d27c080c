#pragma once
// The auto reading method: a script stopped for the reader goes on by itself once the current text has
// finished flowing and the configured auto-wait time has passed.
namespace qle {

class Game;
struct NovelState;
} // namespace qle

namespace qle::play {

// One frame of auto reading (textReadMethod 1); the frame calls it after drawing.
void applyAutoRead(Game& game, NovelState& state);

// Called just before auto reading continues a stopped script (autoplay takes its screenshot here, while
// the drawn frame still shows the finished line).
using AutoAdvanceHook = void (*)(Game& game);
void setAutoAdvanceHook(Game& game, AutoAdvanceHook hook);
AutoAdvanceHook autoAdvanceHook(Game& game);

} // namespace qle::play
