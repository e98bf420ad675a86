// intro-repaint-histogram DUMP RECORDS WIDTH HEIGHT: how far the show moved on at each of a
// compositor's repaints. DUMP holds the stepped virtual PC's frames (intro-capture --dump),
// RECORDS what `x11-probe repaints` read of the compositor's window, WIDTH x HEIGHT each, the
// intro's picture filling them. Prints the frames per repaint, how often each, and the mean.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../bench_usage.h"
#include "screen_frames.h"

namespace {

std::string contents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

const char* const usage =
    "usage: intro-repaint-histogram DUMP RECORDS WIDTH HEIGHT\n"
    "How far the show moved on at each of a compositor's repaints: DUMP the stepped virtual\n"
    "PC's frames (intro-capture --dump), RECORDS what `x11-probe repaints` read of the\n"
    "compositor's window, WIDTH x HEIGHT each. Prints the frames per repaint, how often each.\n";

int main(int argc, char** argv) {
    if (bench::answered_help(argc, argv, usage)) return 0;
    if (argc != 5) {
        std::fputs(usage, stderr);
        return 2;
    }
    auto histogram = testing_pc::frames_per_repaint(contents(argv[2]), contents(argv[1]),
                                                    std::atoi(argv[3]), std::atoi(argv[4]));
    int repaints = 0, frames = 0;
    for (auto [moved, count] : histogram) {
        repaints += count;
        frames += moved * count;
    }
    if (repaints == 0) {
        std::puts("no repaint seen alone that showed a frame");
        return 1;
    }
    std::printf("%s (mean %.3f, %d repaints)\n", testing_pc::describe(histogram).c_str(),
                double(frames) / repaints, repaints);
    return 0;
}
