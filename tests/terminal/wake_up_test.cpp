// The painter's wake-up: a wake-up given after the count was taken is never missed, one given
// from another thread ends the sleep, and a deadline ends it where none comes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "wake_up.h"

namespace {

using host::terminal::WakeUp;
using Clock = WakeUp::Clock;

TEST(WakeUp, AWakeUpGivenAfterTheCountIsNeverMissed) {
    WakeUp wake_up;
    const uint32_t seen = wake_up.count();
    wake_up.wake();
    EXPECT_NE(wake_up.count(), seen);
    const auto began = Clock::now();
    wake_up.wait(seen);  // returns at once: no deadline, and it would sleep for ever otherwise
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(10));
}

TEST(WakeUp, AnotherThreadEndsTheSleep) {
    WakeUp wake_up;
    for (int round = 0; round < 50; ++round) {
        const uint32_t seen = wake_up.count();
        std::thread waker([&] { wake_up.wake(); });
        // Spurious ends are allowed: the caller looks again, as the painter does.
        while (wake_up.count() == seen)
            wake_up.wait(seen);
        waker.join();
    }
}

TEST(WakeUp, ADeadlineEndsTheSleep) {
    WakeUp wake_up;
    const uint32_t seen = wake_up.count();
    const auto deadline = Clock::now() + std::chrono::milliseconds(20);
    while (Clock::now() < deadline)
        wake_up.wait(seen, deadline);
    EXPECT_EQ(wake_up.count(), seen);
    wake_up.wait(seen, Clock::now() - std::chrono::seconds(1));  // passed: returns at once
}

}  // namespace
