/*
 * Checks that nowMs follows real time, that a clock given to setClockForTesting is read at each
 * call rather than captured once, and that an empty function restores the real clock.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/Clock.h"

using namespace qle;

TEST(Clock, SteadyUnlessReplaced) {
    const int64_t a = platform::nowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t b = platform::nowMs();
    EXPECT_GE(b - a, 20);

    int64_t fake = 5;
    platform::setClockForTesting([&] { return fake; });
    EXPECT_EQ(platform::nowMs(), 5);
    fake = 1'000'000;
    EXPECT_EQ(platform::nowMs(), 1'000'000);

    platform::setClockForTesting({});
    EXPECT_GE(platform::nowMs(), b);
}
