// Mode 13h's 320x200 picture scaled to fill a 4:3 area of the screen, crisp.
#pragma once

#include <cstddef>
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

// Nearest-neighbour scaling: every output pixel shows the source pixel under its centre, so
// each source pixel becomes a block, all of them as wide and tall as their neighbours or one
// pixel more.
class PictureScaler {
  public:
    void set_size(int width, int height);

    // The source rows drawn, [first, end); empty when nothing changed.
    struct Rows {
        int first, end;
    };
    // `pixels` is the area's top-left pixel, 32 bits each, `pitch` bytes from row to row;
    // `palette` holds the pixel value of each of the 256 colours. With `shown`, the picture
    // the pixels show now in the same palette, only the pixels that differ are drawn.
    Rows draw(const uint8_t* screen, const uint8_t* shown, const uint32_t* palette, uint8_t* pixels,
              int pitch) const;
    // The first output line showing source row `row`; first_line(200) is the area's height.
    int first_line(int row) const { return row_lines_[static_cast<size_t>(row)]; }

  private:
    void draw_block(const uint8_t* screen, const uint32_t* palette, uint8_t* pixels, int pitch,
                    int row, int first_column, int end_column) const;

    std::vector<uint16_t> column_widths_;  // output pixels of each source column
    std::vector<int> column_starts_;       // first output pixel of each source column, and the end
    std::vector<int> row_lines_;           // first output line of each source row, and the end
};

}  // namespace host::sdl
