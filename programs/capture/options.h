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

// Whole factors by which the written pictures are enlarged, nearest neighbour.
struct Scale {
    uint32_t x = 1;
    uint32_t y = 1;
};
inline constexpr uint32_t max_scale = 16;

struct Options {
    uint32_t frames = 700;  // ten seconds of show
    uint32_t from = 1;
    std::vector<KeyEvent> keys;  // in the order given
    std::string png_dir;
    std::string dump_path;  // "-" for stdout
    std::string y4m_path;   // "-" for stdout
    Scale scale;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // when there are no options
};

ParseResult parse_options(int argc, const char* const* argv);

extern const char usage_text[];
extern const char version_text[];  // the program's name and version, one line

}  // namespace capture
