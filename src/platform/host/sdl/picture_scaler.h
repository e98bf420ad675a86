// Mode 13h's 320x200 picture scaled to fill a 4:3 area of the screen, crisp.
#pragma once

#include <cstdint>
#include <vector>

namespace host::sdl {

struct Area {
    int x, y, width, height;
};

// The largest 4:3 area centred in a `width` x `height` screen: the picture fills it with
// pixels 1.2 times as tall as wide, and the rest stays black.
Area picture_area(int width, int height);

// The source pixel (column or row) under the centre of output pixel `out` of `out_size`.
constexpr int source_of(int out, int out_size, int source_size) {
    return static_cast<int>((2 * int64_t{out} + 1) * source_size / (2 * int64_t{out_size}));
}

// Nearest-neighbour scaling: every output pixel shows the source pixel under its centre.
class PictureScaler {
  public:
    void set_size(int width, int height);
    // `pixels` is the area's top-left pixel, 32 bits each, `pitch` bytes from row to row;
    // `palette` holds the pixel value of each of the 256 colours.
    void draw(const uint8_t* screen, const uint32_t* palette, uint8_t* pixels, int pitch) const;

  private:
    std::vector<uint16_t> columns_;  // source column of each output column
    std::vector<uint16_t> rows_;     // source row of each output row
};

}  // namespace host::sdl
