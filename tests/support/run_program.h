// Runs a program as a child process and collects what it printed and its exit code.
#pragma once

#include <string>
#include <vector>

namespace testing_pc {

struct ProgramResult {
    int exit_code;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

struct RunLimits {
    long max_file_bytes = -1;  // RLIMIT_FSIZE, to make writes fail part way
};

// In a child process: becomes the program at `path`, given `args`; exits 127 if it cannot.
[[noreturn]] void exec_program(const std::string& path, const std::vector<std::string>& args);

ProgramResult run_program(const std::string& path, const std::vector<std::string>& args,
                          RunLimits limits = {});

}  // namespace testing_pc
