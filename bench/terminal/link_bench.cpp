// intro-link-bench: the show in a terminal that answers as kitty, xterm as a VT340 (sixel) or
// a terminal with text only (half blocks) would, on a pseudo-terminal of its own, and over SSH
// through a link as slow as told (an sshd of its own on 127.0.0.1, link_limiter as ssh's
// ProxyCommand). For each mode, size and link: the bytes a second the terminal read, the
// frames it was shown a second, the CPU `intro` spent, and Esc to the credit line. Prints the
// figures; asserts nothing.
//
//   intro-link-bench [--seconds S] [--sizes 160x50,80x25] [--links local,ssh,64000,250000]
//                    [--modes kitty,sixel,blocks] [--program PATH]
//
// A link is `local` (the terminal is the intro's own), `ssh` (over SSH, as fast as it goes) or
// a number of bytes a second over SSH. The terminal reads no shared memory (as over SSH): for
// kitty's shared memory, see bench/terminal_bytes.py --shared-memory.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../bench_usage.h"
#include "answering_terminal.h"
#include "scratch_dir.h"
#include "ssh_server.h"

namespace {

using testing_pc::AnsweringOptions;
using testing_pc::AnsweringTerminal;
using testing_pc::TerminalKind;
using Clock = std::chrono::steady_clock;

const std::string credit = "Code by Quillbarrow.";

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        out.push_back(part);
    return out;
}

// The CPU a process has spent so far, in seconds (utime and stime of /proc/PID/stat).
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Figures {
    double bytes_per_second = 0, frames_per_second = 0, cpu = 0, esc_to_credit = -1;
    int status = -1;
};

std::string program = INTRO_PROGRAM;

Figures run(const std::string& mode, int columns, int rows, const std::string& link,
            const testing_pc::SshServer* server, double seconds) {
    testing_pc::ScratchDir dir;
    AnsweringOptions options;
    options.kind = mode == "kitty"   ? TerminalKind::kitty
                   : mode == "sixel" ? TerminalKind::sixel
                                     : TerminalKind::text;
    options.columns = columns;
    options.rows = rows;
    options.environment = {mode == "kitty"   ? "TERM=xterm-kitty"
                           : mode == "sixel" ? "TERM=xterm"
                                             : "TERM=xterm-256color"};
    // The intro notes its process number, so that its CPU can be read.
    const std::string pid_file = dir.path("pid");
    const std::string command = "echo $$ > " + testing_pc::shell_quoted(pid_file) +
                                "; exec env COLORTERM=truecolor LC_ALL=C.UTF-8 " +
                                testing_pc::shell_quoted(program);
    std::unique_ptr<AnsweringTerminal> user;
    if (link == "local") {
        user = std::make_unique<AnsweringTerminal>(
            "/bin/sh", std::vector<std::string>{"-c", command}, options);
    } else {
        const int rate = link == "ssh" ? 0 : std::atoi(link.c_str());
        user = std::make_unique<AnsweringTerminal>("/usr/bin/ssh",
                                                   server->ssh_arguments(command, rate), options);
    }
    Figures f;
    if (!user->run_until(20, [&] { return user->asked_at().has_value(); })) return f;
    const Clock::time_point start = *user->asked_at();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // From the end of the first second, when the first picture is drawn whole.
    user->run_until(2, [&] { return elapsed() >= 1; });
    const size_t bytes = user->bytes_read();
    const int frames = user->frames_ended();
    pid_t pid = std::atoi(testing_pc::read_file(pid_file).c_str());
    const double cpu = pid > 0 ? cpu_seconds(pid) : 0;
    const double from = elapsed();
    user->run_until(seconds, [&] { return elapsed() >= from + seconds; });
    const double span = elapsed() - from;
    f.bytes_per_second = static_cast<double>(user->bytes_read() - bytes) / span;
    f.frames_per_second = (user->frames_ended() - frames) / span;
    f.cpu = pid > 0 ? (cpu_seconds(pid) - cpu) / span : 0;
    const Clock::time_point esc = Clock::now();
    user->type("\x1b");
    if (user->run_until(20, [&] { return user->text_after().find(credit) != std::string::npos; })) {
        f.esc_to_credit = std::chrono::duration<double>(Clock::now() - esc).count();
    }
    f.status = user->wait_for_exit(10).value_or(-1);
    return f;
}

}  // namespace

const char* const usage =
    "usage: intro-link-bench [--seconds S] [--sizes 160x50,80x25] [--links "
    "local,ssh,64000,250000]\n"
    "                        [--modes kitty,sixel,blocks] [--program PATH]\n"
    "The show in a terminal that answers as kitty, as a VT340 (sixel) or with text only, locally\n"
    "and over SSH through a link as slow as told (bytes a second): for each mode, size and link,\n"
    "the bytes and frames a second, intro's CPU and Esc to the credit line. S is 5 seconds a run;\n"
    "the defaults take about 90 seconds.\n";

int main(int argc, char** argv) {
    if (bench::answered_help(argc, argv, usage)) return 0;
    double seconds = 5;
    std::vector<std::string> sizes{"160x50"}, links{"local", "ssh", "64000", "250000"},
        modes{"kitty", "sixel", "blocks"};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--seconds") {
            seconds = std::atof(value.c_str());
        } else if (option == "--sizes") {
            sizes = split(value);
        } else if (option == "--links") {
            links = split(value);
        } else if (option == "--modes") {
            modes = split(value);
        } else if (option == "--program") {
            program = value;
        } else {
            std::fprintf(stderr, "intro-link-bench: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    testing_pc::SshServer server(LINK_LIMITER);
    if (!server.ready()) {
        std::fprintf(stderr, "intro-link-bench: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("%-7s %-8s %-7s %10s %9s %7s %9s %5s\n", "mode", "size", "link", "kB/s", "frames/s",
                "CPU", "Esc (s)", "exit");
    for (const std::string& size : sizes) {
        int columns = 0, rows = 0;
        if (std::sscanf(size.c_str(), "%dx%d", &columns, &rows) != 2) continue;
        for (const std::string& mode : modes) {
            for (const std::string& link : links) {
                Figures f = run(mode, columns, rows, link, &server, seconds);
                // A program that asks nothing after each frame shows no frame's end: "-".
                char frames[16] = "-";
                if (f.frames_per_second > 0)
                    std::snprintf(frames, sizeof frames, "%.1f", f.frames_per_second);
                std::printf("%-7s %-8s %-7s %10.1f %9s %6.1f%% %9.2f %5d\n", mode.c_str(),
                            size.c_str(), link.c_str(), f.bytes_per_second / 1000, frames,
                            100 * f.cpu, f.esc_to_credit, f.status);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
