#pragma once
// The auto reading method: a script stopped for the reader goes on by itself once the current text has
// finished flowing and the configured auto-wait time has passed.
namespace qle {
struct NovelState;
}

namespace qle::play {

// One frame of auto reading (textReadMethod 1); the frame calls it after drawing.
void applyAutoRead(NovelState& state);

// Called just before auto reading continues a stopped script (autoplay takes its screenshot here, while
// the drawn frame still shows the finished line).
using AutoAdvanceHook = void (*)();
void setAutoAdvanceHook(AutoAdvanceHook hook);
AutoAdvanceHook autoAdvanceHook();

} // namespace qle::play
