// Frames per second of the stepped virtual PC: bare, and recording to a dump or to PNG files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bench_usage.h"
#include "driver.h"
#include "frame_writer.h"
#include "virtual_pc.h"

namespace {

class NullConsole final : public virtual_pc::Console {
  public:
    void write(const char*, size_t) override {}
};

class WritingDisplay final : public virtual_pc::Display {
  public:
    capture::FrameWriter* writer = nullptr;
    void present(const virtual_pc::Frame& frame) override {
        if (writer) writer->write(frame);
    }
};

// Runs the show for `frames` frames per iteration and reports frames per second.
void run_frames(benchmark::State& state, WritingDisplay& display, uint32_t frames) {
    virtual_pc::SteppedClock clock;
    NullConsole console;
    auto pc = std::make_unique<virtual_pc::VirtualPc>(clock, display, console);
    pc->stop_after(frames);
    for (auto _ : state)
        benchmark::DoNotOptimize(pc->run(intro::intro_main));
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate);
}

std::string scratch_dir() {
    auto dir = std::filesystem::temp_directory_path() / ("intro-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_SteppedNoOutput(benchmark::State& state) {
    WritingDisplay display;
    run_frames(state, display, 10'000);
}
BENCHMARK(BM_SteppedNoOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SteppedDump(benchmark::State& state) {
    std::string dir = scratch_dir();
    auto writer = capture::make_dump_writer(dir + "/frames.dump");
    WritingDisplay display;
    display.writer = writer.get();
    run_frames(state, display, 2'000);
    writer.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SteppedDump)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SteppedPng(benchmark::State& state) {
    std::string dir = scratch_dir();
    auto writer = capture::make_png_writer(dir);
    WritingDisplay display;
    display.writer = writer.get();
    run_frames(state, display, 500);
    writer.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SteppedPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

const char* const usage =
    "usage: capture-bench [--benchmark_filter=REGEX] [--benchmark_repetitions=N] [...]\n"
    "Frames per second of the stepped virtual PC: bare, and recording to a dump or to PNG\n"
    "files. Takes Google Benchmark's options (--benchmark_list_tests=true lists the runs).\n";

int main(int argc, char** argv) {
    if (bench::answered_help(argc, argv, usage)) return 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
