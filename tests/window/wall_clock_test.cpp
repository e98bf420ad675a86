// The wall clock, whose sleeps wake later than a retrace lasts.
#include <gtest/gtest.h>

#include <thread>

#include "clock.h"

namespace {

// Waiting for a moment already past is a wake that came late, as the host's sleeps often do:
// the first look at the time sees the moment waited for, later ones real time again.
TEST(WallClock, TheFirstLookAfterAWaitSeesTheMomentWaitedFor) {
    virtual_pc::WallClock clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    uint64_t past = clock.now() - 2000;  // 80 us ago, longer than a retrace lasts
    clock.idle_until(past);
    EXPECT_EQ(clock.now(), past);
    EXPECT_GT(clock.now(), past + 1000);
}

TEST(WallClock, AWakeLongAfterTheMomentSeesRealTime) {
    virtual_pc::WallClock clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    uint64_t long_ago = clock.now() - virtual_pc::dots_per_second / 50;  // 20 ms: the host was busy
    clock.idle_until(long_ago);
    EXPECT_GT(clock.now(), long_ago + virtual_pc::dots_per_second / 100);
}

// Stopped (Ctrl+Z) just after a wait: the time goes on from the moment waited for, not with
// every retrace missed meanwhile.
TEST(WallClock, AfterAStopTimeGoesOnFromWhereItStood) {
    using std::chrono::steady_clock;
    virtual_pc::WallClock clock;
    uint64_t moment = clock.now() + virtual_pc::dots_per_second / 1000;  // 1 ms
    clock.idle_until(moment);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the stop
    auto before = steady_clock::now();
    EXPECT_EQ(clock.now(), moment);
    uint64_t later = clock.now();
    auto passed = std::chrono::duration<double>(steady_clock::now() - before).count();
    EXPECT_GE(later, moment);
    EXPECT_LE(later - moment, uint64_t(passed * virtual_pc::dots_per_second) + 100);
}

TEST(WallClock, WaitsUntilTheMoment) {
    virtual_pc::WallClock clock;
    uint64_t soon = clock.now() + virtual_pc::dots_per_second / 200;  // 5 ms
    clock.idle_until(soon);
    EXPECT_GE(clock.now(), soon);
}

}  // namespace
