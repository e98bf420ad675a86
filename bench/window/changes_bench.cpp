// intro-changes-bench [FRAMES]: what the window's surface path spends on each frame of the show
// to find what changed and to scale it, without a window: the intro on the stepped clock, each
// frame's changed areas from what the virtual PC noted as changed, scaled for a 640x480 and a
// 1920x1080 screen. Prints the time each takes a frame (the CPU time of this thread) and what
// is sent.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../bench_usage.h"
#include "changed_areas.h"
#include "driver.h"
#include "frame_drawer.h"
#include "picture_scaler.h"
#include "stopwatch.h"
#include "virtual_pc.h"

namespace {

class NullConsole final : public virtual_pc::Console {
  public:
    void write(const char*, size_t) override {}
};

constexpr size_t most_rectangles = host::desktop::usual_most_rectangles;

struct Screen {
    int width, height;
    host::desktop::Area area;
    host::desktop::PictureScaler scaler;
    std::vector<uint32_t> pixels;
    uint64_t scale_ns = 0, output_pixels = 0;
    uint64_t lines = 0;  // pieces of the screen's lines written
};

class MeasuringDisplay final : public virtual_pc::Display {
  public:
    MeasuringDisplay() {
        for (uint32_t i = 0; i < 256; ++i)
            palette_[i] = i * 0x010101u;
        for (auto [w, h] : {std::pair{640, 480}, {1920, 1080}}) {
            Screen& s = screens_.emplace_back();
            s.width = w;
            s.height = h;
            s.area = host::desktop::picture_area(w, h);
            s.scaler.set_size(s.area.width, s.area.height);
            s.pixels.resize(static_cast<size_t>(s.area.width * s.area.height));
        }
    }

    void present(const virtual_pc::Frame& frame) override {
        if (frame.changes.all()) return;  // the first frame: the whole picture, as on any path
        ++frames_;
        uint64_t t0, t1;
        t0 = host::desktop::cpu_ns();
        const auto& parts = finder_.of(frame.changes, most_rectangles);
        t1 = host::desktop::cpu_ns();
        noted_ns_ += t1 - t0;
        rectangles_ += parts.size();
        for (const auto& p : parts)
            source_pixels_ += static_cast<uint64_t>(p.width * p.height);
        for (Screen& s : screens_) {
            t0 = host::desktop::cpu_ns();
            for (const auto& p : parts) {
                s.scaler.draw(frame.screen, palette_, reinterpret_cast<uint8_t*>(s.pixels.data()),
                              s.area.width * 4, p);
            }
            t1 = host::desktop::cpu_ns();
            s.scale_ns += t1 - t0;
            for (const auto& p : parts) {
                host::desktop::Area out = s.scaler.output_of(p);
                s.output_pixels += static_cast<uint64_t>(out.width * out.height);
                s.lines += static_cast<uint64_t>(out.height);
            }
        }
    }

    void report() const {
        double n = frames_ ? double(frames_) : 1;
        std::printf("over %llu frames of the show, a frame:\n", (unsigned long long)frames_);
        std::printf(
            "  changes from the bytes noted as changed %7.1f us, %5.1f rectangles, "
            "%.0f source pixels\n",
            double(noted_ns_) / n / 1000, double(rectangles_) / n, double(source_pixels_) / n);
        for (const Screen& s : screens_) {
            std::printf(
                "  scaling those for %4dx%-4d             %7.1f us, %.0f pixels in %.0f "
                "pieces of lines\n",
                s.width, s.height, double(s.scale_ns) / n / 1000, double(s.output_pixels) / n,
                double(s.lines) / n);
        }
    }

  private:
    host::desktop::ChangedAreas finder_;
    uint32_t palette_[256];
    std::vector<Screen> screens_;
    uint64_t frames_ = 0, noted_ns_ = 0;
    uint64_t rectangles_ = 0, source_pixels_ = 0;
};

}  // namespace

const char* const usage =
    "usage: intro-changes-bench [FRAMES]\n"
    "What the window's surface path spends a frame, over FRAMES (5000) of the show on the\n"
    "stepped clock, without a window: finding the changes the virtual PC noted, and scaling\n"
    "them for 640x480 and 1920x1080.\n";

int main(int argc, char** argv) {
    if (bench::answered_help(argc, argv, usage)) return 0;
    uint32_t frames = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 5000;
    if (argc > 2 || frames == 0) {
        std::fputs(usage, stderr);
        return 2;
    }
    virtual_pc::SteppedClock clock;
    NullConsole console;
    MeasuringDisplay display;
    virtual_pc::VirtualPc pc(clock, display, console);
    pc.stop_after(frames);
    pc.run(intro::intro_main);
    display.report();
    return 0;
}
