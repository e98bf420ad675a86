// The page's clock, driven by animation frames at a display's refresh rate: which pace it takes
// and how many frames the intro shows at each animation frame it wakes for.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "driver.h"
#include "page_clock.h"
#include "virtual_pc.h"

namespace {

using web::Pace;
using web::PageClock;

// The browser's animation frames: a steady refresh, with one pause of `pause_ms` (the browser
// busy elsewhere) at 5 s. The run stops after 10 s.
struct Browser {
    double period_ms = 0;
    double pause_ms = 0;
    double time_ms = 1000;  // the page's time when the intro starts
    int wakes = 0;
    virtual_pc::VirtualPc* pc = nullptr;
};
Browser browser;

double next_frame(int refreshes) {
    double before = browser.time_ms;
    browser.time_ms += refreshes * browser.period_ms;
    if (before < 6000 && browser.time_ms >= 6000) browser.time_ms += browser.pause_ms;
    if (browser.time_ms >= 11000) browser.pc->request_stop();
    ++browser.wakes;
    return browser.time_ms;
}

// For each frame: the wake at which it was shown and the page's time then.
struct WakeDisplay final : virtual_pc::Display {
    std::vector<int> wake;
    std::vector<double> time_ms;
    void present(const virtual_pc::Frame&) override {
        wake.push_back(browser.wakes);
        time_ms.push_back(browser.time_ms);
    }
};
struct NoConsole final : virtual_pc::Console {
    void write(const char*, size_t) override {}
};

struct Shown {
    double refresh_rate;
    int refreshes_per_frame;
    std::map<int, int> frames_per_wake;  // after the first second: frames shown -> wakes
    double frame_rate;                   // frames a second after the first second
};

Shown run(double refresh_hz, Pace pace, double pause_ms = 0) {
    browser = Browser{1000.0 / refresh_hz, pause_ms};
    PageClock clock(pace, next_frame);
    WakeDisplay display;
    NoConsole console;
    virtual_pc::VirtualPc pc(clock, display, console);
    browser.pc = &pc;
    pc.run(intro::intro_main);

    Shown result{clock.refresh_rate(), clock.refreshes_per_frame(), {}, 0};
    int first_wake = -1, frames = 0;
    double first_ms = 0, last_ms = 0;
    std::map<int, int> per_wake;
    for (size_t i = 0; i < display.wake.size(); ++i) {
        if (display.time_ms[i] < 2000) continue;
        if (first_wake < 0) {
            first_wake = display.wake[i];
            first_ms = display.time_ms[i];
        }
        ++per_wake[display.wake[i]];
        last_ms = display.time_ms[i];
        ++frames;
    }
    for (int w = first_wake; w <= display.wake.back(); ++w)
        ++result.frames_per_wake[per_wake.count(w) ? per_wake[w] : 0];
    result.frame_rate = (frames - 1) * 1000.0 / (last_ms - first_ms - pause_ms);
    return result;
}

TEST(PageClock, TakesTheDisplaysPaceWhereItLiesNearTheVgas) {
    struct Case {
        double refresh_hz;
        Pace pace;
        int refreshes_per_frame;  // 0: the VGA's pace
        double frame_rate;
    };
    const Case cases[] = {
        {60, Pace::automatic, 1, 60},      {120, Pace::automatic, 2, 60},
        {144, Pace::automatic, 2, 72},     {240, Pace::automatic, 3, 80},
        {75, Pace::automatic, 1, 75},      {57, Pace::automatic, 1, 57},
        {56, Pace::automatic, 0, 70.086},   // 20.1% below the VGA's
        {85, Pace::automatic, 0, 70.086},   // 21.3% above
        {100, Pace::automatic, 0, 70.086},  // 50 Hz at two refreshes a frame
        {30, Pace::automatic, 0, 70.086},  {100, Pace::display, 2, 50},
        {30, Pace::display, 1, 30},        {60, Pace::vga, 0, 70.086},
        {144, Pace::vga, 0, 70.086},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refresh_hz << " Hz, pace " << int(c.pace));
        Shown r = run(c.refresh_hz, c.pace);
        EXPECT_NEAR(r.refresh_rate, c.refresh_hz, c.refresh_hz * 1e-6);
        EXPECT_EQ(r.refreshes_per_frame, c.refreshes_per_frame);
        EXPECT_NEAR(r.frame_rate, c.frame_rate, 0.2);
        if (c.refreshes_per_frame > 0) {
            // One wake-up for each frame shown, and one frame for each wake-up.
            EXPECT_EQ(r.frames_per_wake, (std::map<int, int>{{1, r.frames_per_wake[1]}}));
        } else {
            // Each wake shows the frames the VGA has drawn since the last: as many as fit
            // into a refresh, or one more.
            int fit = static_cast<int>(70.086 / c.refresh_hz);
            EXPECT_EQ(r.frames_per_wake.size(), 2u);
            EXPECT_EQ(r.frames_per_wake.begin()->first, fit);
            EXPECT_EQ(r.frames_per_wake.rbegin()->first, fit + 1);
        }
    }
}

// A browser that comes late does not make the show run the frames it missed in a burst.
TEST(PageClock, GoesOnAfterAPauseWithoutCatchingUp) {
    for (Pace pace : {Pace::display, Pace::vga}) {
        SCOPED_TRACE(int(pace));
        Shown r = run(60, pace, 500);
        EXPECT_LE(r.frames_per_wake.rbegin()->first, 2);
        EXPECT_NEAR(r.frame_rate, pace == Pace::display ? 60 : 70.086, 0.5);
    }
}

}  // namespace
