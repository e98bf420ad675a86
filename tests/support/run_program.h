// Runs a program as a child process and collects what it printed and its exit code.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_pc {

struct ProgramResult {
    int exit_code;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Where the program's standard output goes: collected, closed, a device that is always full
// (writes fail with ENOSPC), or a pipe whose reader has gone (EPIPE, or SIGPIPE).
enum class Stdout : uint8_t { collected, closed, full, unread };

struct RunLimits {
    // RLIMIT_FSIZE, to make writes fail part way; SIGXFSZ is left as it is, as a shell's
    // `ulimit -f` leaves it.
    long max_file_bytes = -1;
    Stdout stdout_to = Stdout::collected;
};

// In a child process: becomes the program at `path`, given `args`; exits 127 if it cannot.
[[noreturn]] void exec_program(const std::string& path, const std::vector<std::string>& args);

ProgramResult run_program(const std::string& path, const std::vector<std::string>& args,
                          RunLimits limits = {});

// The state of a process as /proc shows it: R, S (waiting for something), T (stopped) ...;
// '?' when there is none.
char process_state(pid_t pid);

}  // namespace testing_pc
