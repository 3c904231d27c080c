#pragma once
// The engine's steady millisecond clock. Tests replace it to step time deterministically; a recorded or
// replayed play drives it, one reading per update.
#include <cstdint>
#include <functional>

namespace qle::platform {

int64_t nowMs(); // the engine clock, milliseconds

// Replaces the clock (for tests and replays); an empty function restores the steady clock.
void setClockForTesting(std::function<int64_t()> clock);

// True while a replacement clock is installed: work budgets that read the engine clock (skip's pages per
// update) then count steps instead, since a driven clock does not move during an update.
bool clockIsDriven();

// Processor time the calling thread has used, in microseconds: work, without the waits a busy machine adds.
int64_t threadCpuMicros();

} // namespace qle::platform
