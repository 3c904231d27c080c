#include "platform/Clock.h"

#include <chrono>

namespace qle::platform {
namespace {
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
} // namespace qle::platform
