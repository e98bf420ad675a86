// The benchmarks' --help (or -h): the usage on stdout at once, exit 0, nothing run or opened.
#pragma once

#include <cstdio>
#include <cstring>

namespace bench {

// Whether the command line asks for the usage; prints `usage` if so.
inline bool answered_help(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

}  // namespace bench
