// The command line of intro-capture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace capture {

struct KeyEvent {
    uint32_t frame;
    uint8_t scan_code;
};

struct Options {
    uint32_t frames = 700;  // ten seconds of show
    uint32_t from = 1;
    std::vector<KeyEvent> keys;  // in the order given
    std::string png_dir;
    std::string dump_path;
    bool help = false;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // when there are no options
};

ParseResult parse_options(int argc, const char* const* argv);

extern const char usage_text[];

}  // namespace capture
