/*
 * Gives a millisecond clock that an installed function can replace, plus the calling thread's
 * processor time.
 */
#include "platform/Clock.h"

#include <time.h>

#include <chrono>

namespace qle::platform {
namespace {
// Empty by default. While it is set, nowMs returns its result and clockIsDriven is true.
std::function<int64_t()> g_clock;
}

int64_t nowMs() {
    if (g_clock) return g_clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void setClockForTesting(std::function<int64_t()> clock) {
    g_clock = std::move(clock);
}

bool clockIsDriven() {
    return static_cast<bool>(g_clock);
}

int64_t threadCpuMicros() {
    timespec t{};
    // A failure reads as 0. For example, 2 s and 500000 ns give 2000500 µs.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}
} // namespace qle::platform
