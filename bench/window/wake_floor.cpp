// intro-wake-floor [SECONDS]: the floor of a show of 70.086 frames a second, the cost of waking
// for each frame and nothing else: a loop that only sleeps to each frame's absolute deadline on
// the monotonic clock, for SECONDS (until killed where none is given). bench/window/floor_bench.sh
// runs it beside the intro and prints how far the intro is above it.
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../bench_usage.h"
#include "vga_timing.h"

const char* const usage =
    "usage: intro-wake-floor [SECONDS]\n"
    "Only wakes at each of the VGA's 70.086 frames a second, to its absolute deadline, for\n"
    "SECONDS (until killed where none is given): the floor bench/window/floor_bench.sh measures\n"
    "the intro against.\n";

int main(int argc, char** argv) {
    if (bench::answered_help(argc, argv, usage)) return 0;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    if (argc > 2 || (argc > 1 && !(seconds > 0))) {
        std::fputs(usage, stderr);
        return 2;
    }
    const uint64_t frames =
        seconds > 0 ? static_cast<uint64_t>(seconds * virtual_pc::vga_frame_rate) : UINT64_MAX;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const uint64_t start_ns =
        static_cast<uint64_t>(start.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(start.tv_nsec);
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        // Whole seconds and the rest apart, as the virtual PC's clock counts, so that nothing
        // overflows.
        const uint64_t dots = frame * virtual_pc::dots_per_frame;
        const uint64_t ns =
            start_ns + dots / virtual_pc::dots_per_second * 1'000'000'000u +
            dots % virtual_pc::dots_per_second * 1'000'000'000u / virtual_pc::dots_per_second;
        const timespec deadline{static_cast<time_t>(ns / 1'000'000'000u),
                                static_cast<long>(ns % 1'000'000'000u)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
    return 0;
}
