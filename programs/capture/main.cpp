// intro-capture: runs the intro on the stepped virtual PC and records what it shows.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "driver.h"
#include "frame_writer.h"
#include "options.h"
#include "output_file.h"
#include "progress.h"
#include "standard_streams.h"
#include "stop_signals.h"
#include "stream_console.h"
#include "virtual_pc.h"

namespace {

class CaptureDisplay final : public virtual_pc::Display {
  public:
    CaptureDisplay(uint32_t from, std::vector<std::unique_ptr<capture::FrameWriter>>& writers,
                   capture::Progress& progress)
        : from_(from), writers_(writers), progress_(progress) {}

    void present(const virtual_pc::Frame& frame) override {
        progress_.update(frame.number);
        if (frame.number < from_) return;
        for (auto& writer : writers_)
            writer->write(frame);
    }

  private:
    uint32_t from_;
    std::vector<std::unique_ptr<capture::FrameWriter>>& writers_;
    capture::Progress& progress_;
};

virtual_pc::VirtualPc* volatile running_machine = nullptr;

void stop_the_machine() {
    if (auto machine = running_machine) machine->request_stop();
}

// The machine a stop signal stops, while it is there: also while an output that was waiting
// for the signal unwinds the run.
class RunningMachine {
  public:
    explicit RunningMachine(virtual_pc::VirtualPc& machine) { running_machine = &machine; }
    ~RunningMachine() { running_machine = nullptr; }
    RunningMachine(const RunningMachine&) = delete;
    RunningMachine& operator=(const RunningMachine&) = delete;
};

// A file grown past the limit (ulimit -f) fails to write, with EFBIG, and a pipe whose reader
// has gone with EPIPE: each is removed and said like any output that cannot be written, rather
// than the program being killed over it with its other files half-written. (Windows has
// neither signal: such a write fails there anyway.)
void ignore_write_signals() {
#ifndef _WIN32
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int interrupted(int signal_number) {
    std::fprintf(stderr, "intro-capture: interrupted by %s\n", capture::signal_name(signal_number));
    return 128 + signal_number;
}

}  // namespace

int main(int argc, char** argv) {
    host::keep_standard_streams();
    capture::catch_stop_signals(stop_the_machine);
    ignore_write_signals();
    auto parsed = capture::parse_options(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "intro-capture: %s\n%s", parsed.error.c_str(), capture::usage_text);
        return 2;
    }
    const capture::Options& options = *parsed.options;
    if (options.help) {
        std::fputs(capture::usage_text, stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(capture::version_text, stdout);
        return 0;
    }

    std::vector<std::unique_ptr<capture::FrameWriter>> writers;
    try {
        if (!options.png_dir.empty()) {
            writers.push_back(capture::make_png_writer(options.png_dir, options.scale));
        }
        if (!options.dump_path.empty()) {
            writers.push_back(capture::make_dump_writer(options.dump_path));
        }
        if (!options.y4m_path.empty()) {
            writers.push_back(capture::make_y4m_writer(options.y4m_path, options.scale));
        }

        capture::Progress progress(options.frames);
        CaptureDisplay display(options.from, writers, progress);
        // The video or the dump on stdout keeps it to itself; the intro's text then goes to
        // stderr.
        bool output_on_stdout = options.y4m_path == "-" || options.dump_path == "-";
        host::StreamConsole console(output_on_stdout ? stderr : stdout);
        virtual_pc::SteppedClock clock;
        auto machine = std::make_unique<virtual_pc::VirtualPc>(clock, display, console);
        machine->stop_after(options.frames);
        for (const auto& key : options.keys)
            machine->schedule_key(key.frame, key.scan_code);

        RunningMachine running(*machine);
        if (capture::stop_signal()) machine->request_stop();  // came as the outputs were opened
        auto result = machine->run(intro::intro_main);

        progress.finish();
        if (int signal_number = capture::stop_signal()) return interrupted(signal_number);
        for (auto& writer : writers)
            writer->finish();
        if (console.error != 0) {
            std::fprintf(stderr, "intro-capture: cannot write the intro's text to %s: %s\n",
                         output_on_stdout ? "standard error" : "standard output",
                         std::strerror(console.error));
            return 1;
        }
        if (!result.terminated) {
            std::fprintf(stderr, "intro-capture: the intro is still running after frame %u\n",
                         options.frames);
            return 0;
        }
        return result.return_code;
    } catch (const capture::Interrupted&) {
        return interrupted(capture::stop_signal());
    } catch (const capture::OutputError& error) {
        std::fprintf(stderr, "intro-capture: %s\n", error.what());
        return 1;
    }
}
