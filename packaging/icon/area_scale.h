// Resampling by area: what the desktop's icons are made of, from a frame of the intro.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // row after row, three bytes a pixel
};

struct Area {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The part `area` of `source` (which must lie inside it) scaled to width x height: each pixel
// of the result is the mean of the source it covers, every source pixel weighted by the share
// of it that falls under. Smaller, a star a pixel wide still tints its pixel; larger, every
// source pixel becomes a block, blended with its neighbour only where a result pixel
// straddles the two.
RgbImage scale_area(const RgbImage& source, Area area, uint32_t width, uint32_t height);

}  // namespace icon
