#include "picture_scaler.h"

#include <algorithm>
#include <cstring>

#include "video_out.h"

namespace host::desktop {

Area picture_area(int width, int height) {
    int w = width;
    int h = height;
    if (int64_t{width} * 3 > int64_t{height} * 4) {
        w = static_cast<int>(int64_t{height} * 4 / 3);
    } else {
        h = static_cast<int>(int64_t{width} * 3 / 4);
    }
    return Area{(width - w) / 2, (height - h) / 2, w, h};
}

void PictureScaler::set_size(int width, int height) {
    column_widths_.assign(virtual_pc::frame_width, 0);
    for (int x = 0; x < width; ++x)
        ++column_widths_[static_cast<size_t>(source_of(x, width, virtual_pc::frame_width))];
    widest_column_ = *std::max_element(column_widths_.begin(), column_widths_.end());
    column_starts_.assign(virtual_pc::frame_width + 1, 0);
    for (size_t c = 0; c < virtual_pc::frame_width; ++c)
        column_starts_[c + 1] = column_starts_[c] + column_widths_[c];
    row_lines_.assign(virtual_pc::frame_height + 1, height);
    for (int y = height - 1; y >= 0; --y)
        row_lines_[static_cast<size_t>(source_of(y, height, virtual_pc::frame_height))] = y;
    for (int r = virtual_pc::frame_height - 1; r >= 0;
         --r) {  // rows shown on no line, when shrinking
        auto i = static_cast<size_t>(r);
        row_lines_[i] = std::min(row_lines_[i], row_lines_[i + 1]);
    }
}

// Source pixels [first_column, end_column) of `row`, each a run of its colour on every line
// that shows the row. A few pixels across (a star's spot) are written line by line; a wider
// run is written once and copied to the row's other lines.
void PictureScaler::draw_block(const uint8_t* screen, const uint32_t* palette, uint8_t* pixels,
                               int pitch, int row, int first_column, int end_column) const {
    int line = row_lines_[static_cast<size_t>(row)];
    int end = row_lines_[static_cast<size_t>(row) + 1];
    if (line >= end) return;
    int x = column_starts_[static_cast<size_t>(first_column)];
    int width = column_starts_[static_cast<size_t>(end_column)] - x;
    uint8_t* first = pixels + static_cast<ptrdiff_t>(line) * pitch + x * 4;
    const uint8_t* in = screen + row * virtual_pc::frame_width;
    constexpr int narrow = 16;  // output pixels
    constexpr int run = 8;
    int lines = width <= narrow ? end - line : 1;
    for (int l = 0; l < lines; ++l) {
        auto* out = reinterpret_cast<uint32_t*>(first + static_cast<ptrdiff_t>(l) * pitch);
        int c = first_column;
        if (widest_column_ <= run) {
            // A whole run's worth written at once, the next columns' pixels over its rest;
            // the last columns exactly, so that nothing beyond the part is touched.
            for (int at = 0; at + run <= width; ++c) {
                uint32_t value = palette[in[c]];
                for (int n = 0; n < run; ++n)
                    out[n] = value;
                int w = column_widths_[static_cast<size_t>(c)];
                out += w;
                at += w;
            }
        }
        for (; c < end_column; ++c) {
            uint32_t value = palette[in[c]];
            for (uint16_t n = column_widths_[static_cast<size_t>(c)]; n > 0; --n)
                *out++ = value;
        }
    }
    size_t bytes = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int copy = line + lines; copy < end; ++copy)
        std::memcpy(first + static_cast<ptrdiff_t>(copy - line) * pitch, first, bytes);
}

void PictureScaler::draw(const uint8_t* screen, const uint32_t* palette, uint8_t* pixels, int pitch,
                         Area part) const {
    for (int r = part.y; r < part.y + part.height; ++r)
        draw_block(screen, palette, pixels, pitch, r, part.x, part.x + part.width);
}

Area PictureScaler::output_of(Area part) const {
    auto at = [](const std::vector<int>& starts, int i) { return starts[static_cast<size_t>(i)]; };
    int x = at(column_starts_, part.x);
    int y = at(row_lines_, part.y);
    return Area{x, y, at(column_starts_, part.x + part.width) - x,
                at(row_lines_, part.y + part.height) - y};
}

}  // namespace host::desktop
