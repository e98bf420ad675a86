// Mode 13h's 320x200 picture scaled to fill a 4:3 area of the screen, crisp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "video_out.h"

namespace host::desktop {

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

// Nearest-neighbour scaling: every output pixel shows the source pixel under its centre, so
// each source pixel becomes a block, all of them as wide and tall as their neighbours or one
// pixel more.
class PictureScaler {
  public:
    void set_size(int width, int height);

    static constexpr Area whole{0, 0, virtual_pc::frame_width, virtual_pc::frame_height};

    // Draws the source pixels of `part` (all of them by default) at their place in the area.
    // `pixels` is the area's top-left pixel, 32 bits each, `pitch` bytes from row to row;
    // `palette` holds the pixel value of each of the 256 colours.
    void draw(const uint8_t* screen, const uint32_t* palette, uint8_t* pixels, int pitch,
              Area part = whole) const;
    // The output pixels, within the area, that show the source pixels of `part`.
    Area output_of(Area part) const;

  private:
    void draw_block(const uint8_t* screen, const uint32_t* palette, uint8_t* pixels, int pitch,
                    int row, int first_column, int end_column) const;

    std::vector<uint16_t> column_widths_;  // output pixels of each source column
    int widest_column_ = 0;
    std::vector<int> column_starts_;  // first output pixel of each source column, and the end
    std::vector<int> row_lines_;      // first output line of each source row, and the end
};

}  // namespace host::desktop
