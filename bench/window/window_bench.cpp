// intro-window-bench SECONDS [LAUNCHED_NS]: the intro program's show in its window, opened as
// the intro program opens it, in the pace INTRO_PACE asks for or the display's own choice (see
// pace.h), timed. After SECONDS of show it closes the window as a person would, and prints
// what the frames cost and how they were paced. LAUNCHED_NS (CLOCK_REALTIME, as `date +%s%N`
// gives it just before the start) gives the time from start to the first frame on screen.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../bench_usage.h"
#include "paced_screen.h"
#include "setting.h"
#include "show.h"
#include "stopwatch.h"
#include "virtual_pc.h"
#include "ways_to_watch.h"

namespace {

using Steady = std::chrono::steady_clock;

uint64_t steady_ns() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch())
            .count());
}

int64_t realtime_ns() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

uint64_t cpu_ns() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    auto ns = [](timeval t) {
        return uint64_t(t.tv_sec) * 1'000'000'000 + uint64_t(t.tv_usec) * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// The intro program's clock, noting the CPU time the guest's thread spends between its waits.
class TimingClock final : public virtual_pc::Clock {
  public:
    uint64_t now() override { return inner_.now(); }
    void idle_until(uint64_t dot) override {
        uint64_t start = host::desktop::cpu_ns();
        if (woke_) awake_ns += start - woke_;
        inner_.idle_until(dot);
        woke_ = host::desktop::cpu_ns();
    }
    uint64_t awake_ns = 0;
    virtual_pc::PacedClock& paced() { return inner_; }

  private:
    virtual_pc::PacedClock inner_;
    uint64_t woke_ = 0;
};

struct Presented {
    uint32_t number;
    uint64_t at_ns;     // steady clock, as present() began
    uint64_t took_ns;   // present() of the window
    bool same_picture;  // as the frame before: the intro missed a retrace
};

// Passes frames to the window, timing each, and closes the show after the given time.
class TimedScreen final : public virtual_pc::Display {
  public:
    TimedScreen(host::desktop::Window& window, intro_app::Show& show, double seconds)
        : window_(window), show_(show), seconds_(seconds) {
        frames.reserve(static_cast<size_t>(seconds * 80) + 200);
    }
    void open() override { window_.open(); }
    void close() override { window_.close(); }
    double refresh_rate() const override { return window_.refresh_rate(); }
    void pace_by_refresh(int refreshes) override { window_.pace_by_refresh(refreshes); }
    void present(const virtual_pc::Frame& frame) override {
        uint64_t start = steady_ns();
        window_.present(frame);
        uint64_t end = steady_ns();
        if (frames.empty()) {
            first_frame_realtime_ns = realtime_ns();
            cpu_at_first_ns = cpu_ns();
        }
        bool same = !frames.empty() &&
                    std::memcmp(previous_screen_, frame.screen, sizeof previous_screen_) == 0 &&
                    std::memcmp(previous_dac_, frame.dac, sizeof previous_dac_) == 0;
        std::memcpy(previous_screen_, frame.screen, sizeof previous_screen_);
        std::memcpy(previous_dac_, frame.dac, sizeof previous_dac_);
        frames.push_back(Presented{frame.number, start, end - start, same});
        if (!quitting_ && double(start - frames.front().at_ns) / 1e9 >= seconds_) {
            quitting_ = true;
            last_show_frame = frame.number;
            show_.quit();
        }
    }

    std::vector<Presented> frames;
    int64_t first_frame_realtime_ns = 0;
    uint64_t cpu_at_first_ns = 0;
    uint32_t last_show_frame = 0;

  private:
    host::desktop::Window& window_;
    intro_app::Show& show_;
    double seconds_;
    bool quitting_ = false;
    uint8_t previous_screen_[virtual_pc::frame_pixels] = {};
    uint8_t previous_dac_[virtual_pc::frame_dac_bytes] = {};
};

double us(uint64_t ns, uint64_t count) {
    return count ? double(ns) / 1000.0 / double(count) : 0;
}

}  // namespace

const char* const usage =
    "usage: intro-window-bench [SECONDS [LAUNCHED_NS]]\n"
    "The intro's show in its window, as intro opens it, for SECONDS (10), then closed as a person\n"
    "would; prints what the frames cost and how they were paced. LAUNCHED_NS (date +%s%N just\n"
    "before the start) gives the time from start to the first frame. INTRO_PACE and\n"
    "INTRO_WINDOW_PATH as for intro. Needs a display (DISPLAY or WAYLAND_DISPLAY).\n";

int main(int argc, char** argv) {
    if (bench::answered_help(argc, argv, usage)) return 0;
    double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    if (argc > 3 || seconds <= 0) {
        std::fputs(usage, stderr);
        return 2;
    }
    int64_t launched_ns = argc > 2 ? std::atoll(argv[2]) : 0;

    virtual_pc::PaceSetting pace;
    try {
        pace = intro_app::pace_setting();
    } catch (const host::BadSetting& error) {
        std::fprintf(stderr, "intro-window-bench: %s\n", error.what());
        return 2;
    }
    TimingClock clock;
    intro_app::Show show(clock);
    std::string why;
    auto window = host::open_desktop_window(show, why);
    if (!window) {
        std::fprintf(stderr, "intro-window-bench: no display (%s)\n", why.c_str());
        return 1;
    }
    window->time_drawing();
    TimedScreen timed(*window, show, seconds);
    intro_app::PacedScreen screen(timed, clock.paced(), pace);
    // The credit line is no figure: the report goes where stdout went, the credit nowhere.
    std::fflush(stdout);
    std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    if (!report || !std::freopen("/dev/null", "w", stdout)) return 1;
    int code = show.run(screen);
    uint64_t cpu_end = cpu_ns();

    const auto& f = timed.frames;
    if (f.size() < 2 || code != 0) {
        std::fprintf(stderr, "intro-window-bench: the show ended with %d after %zu frames\n", code,
                     f.size());
        return 1;
    }
    const bool display_paced = screen.choice().pace == virtual_pc::Pace::display;
    const double span_ns = double(f.back().at_ns - f.front().at_ns);
    // Paced by the display, frames come at its refreshes, whose period is only measured.
    const double period_ns = display_paced ? span_ns / double(f.back().number - f.front().number)
                                           : 1e9 * double(virtual_pc::dots_per_frame) /
                                                 double(virtual_pc::dots_per_second);
    size_t gaps = 0, repeats = 0, late = 0;
    std::string late_frames;  // the first few shown twice
    double earliest = 0, latest = 0;
    uint64_t took = 0, slowest = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (i > 0 && f[i].number != f[i - 1].number + 1) ++gaps;
        if (f[i].same_picture) {
            if (++repeats <= 5) late_frames += " " + std::to_string(f[i].number);
        }
        // Lateness against an ideal grid of retraces laid through the first frame.
        double offset =
            double(f[i].at_ns - f[0].at_ns) - double(f[i].number - f[0].number) * period_ns;
        earliest = std::min(earliest, offset);
        latest = std::max(latest, offset);
        if (offset - earliest >= period_ns && ++late <= 5) {
            late_frames += " " + std::to_string(f[i].number) + "(late)";
        }
        took += f[i].took_ns;
        slowest = std::max(slowest, f[i].took_ns);
    }
    double span_s = span_ns / 1e9;
    double rate = double(f.back().number - f.front().number) / span_s;
    double ideal = double(virtual_pc::dots_per_second) / double(virtual_pc::dots_per_frame);

    const auto& t = window->draw_times();
    uint64_t n = t.frames;
    uint64_t drawing = t.palette_ns + t.scale_ns + t.upload_ns;
    uint64_t other = clock.awake_ns > drawing ? clock.awake_ns - drawing : 0;
    double cpu_percent = 100.0 * double(cpu_end - timed.cpu_at_first_ns) / (span_s * 1e9);

    if (display_paced) {
        std::fprintf(report,
                     "pace                  the display's: refresh %.2f Hz, a frame per %d\n",
                     screen.refresh_rate_at_open(), screen.choice().refreshes);
    } else if (screen.refresh_rate_at_open() > 0) {
        std::fprintf(report, "pace                  the VGA's; the display refreshes at %.2f Hz\n",
                     screen.refresh_rate_at_open());
    } else {
        std::fprintf(report, "pace                  the VGA's; the display names no refresh\n");
    }
    std::fprintf(report, "frames presented      %zu (show %u, fade %zu), over %.2f s\n", f.size(),
                 timed.last_show_frame, f.size() - timed.last_show_frame, span_s);
    std::fprintf(report, "frame rate            %.4f /s, %+.4f%% from %.4f\n", rate,
                 100.0 * (rate / ideal - 1), ideal);
    std::fprintf(report,
                 "pacing                %zu frame numbers skipped, %zu pictures shown twice, "
                 "%zu presents a period or more late; spread %.0f us%s%s\n",
                 gaps, repeats, late, (latest - earliest) / 1000,
                 late_frames.empty() ? "" : "; at frames", late_frames.c_str());
    std::fprintf(report,
                 "cpu                   %.2f%% of one core (process, from the first frame on)\n",
                 cpu_percent);
    std::fprintf(report,
                 "cpu per frame, us     events %.1f  palette %.1f  scale %.1f  upload %.1f"
                 "; present() %.1f of wall time (slowest %.0f)\n",
                 us(t.events_ns, n), us(t.palette_ns, n), us(t.scale_ns, n), us(t.upload_ns, n),
                 us(took, f.size()), double(slowest) / 1000);
    std::fprintf(report,
                 "cpu per frame, us     work other than drawing the picture %.1f "
                 "(intro and virtual PC %.1f, events %.1f)\n",
                 us(other, n), us(other > t.events_ns ? other - t.events_ns : 0, n),
                 us(t.events_ns, n));
    std::fprintf(report, "sent per frame        %.1f rectangles, %.0f pixels\n",
                 n ? double(t.rectangles) / double(n) : 0, n ? double(t.pixels) / double(n) : 0);
    if (launched_ns) {
        std::fprintf(report, "start to first frame  %.1f ms\n",
                     double(timed.first_frame_realtime_ns - launched_ns) / 1e6);
    }
    return 0;
}
