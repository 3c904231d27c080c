#pragma once
// The engine's steady millisecond clock. Tests replace it to step time deterministically.
#include <cstdint>
#include <functional>

namespace qle::platform {

int64_t nowMs(); // steady clock, milliseconds

// Replaces the clock (for tests); an empty function restores the steady clock.
void setClockForTesting(std::function<int64_t()> clock);

} // namespace qle::platform
