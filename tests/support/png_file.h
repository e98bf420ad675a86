// Reads an 8-bit indexed PNG, as intro-capture and DOSBox write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_pc {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> palette;  // R, G, B per entry, 8 bits each
    std::vector<uint8_t> pixels;   // one index per pixel, row after row
};

// Empty when the file is missing or is not an 8-bit palette PNG.
std::optional<IndexedImage> read_indexed_png(const std::string& path);

}  // namespace testing_pc
