#include "picture_scaler.h"

#include <cstring>

#include "display.h"

namespace host::sdl {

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
    columns_.resize(static_cast<size_t>(width));
    rows_.resize(static_cast<size_t>(height));
    for (int x = 0; x < width; ++x)
        columns_[static_cast<size_t>(x)] = static_cast<uint16_t>(source_of(x, width, frame_width));
    for (int y = 0; y < height; ++y)
        rows_[static_cast<size_t>(y)] = static_cast<uint16_t>(source_of(y, height, frame_height));
}

void PictureScaler::draw(const uint8_t* screen, const uint32_t* palette, uint8_t* pixels,
                         int pitch) const {
    const size_t row_bytes = columns_.size() * sizeof(uint32_t);
    const uint8_t* previous = nullptr;
    int previous_source = -1;
    for (size_t y = 0; y < rows_.size(); ++y) {
        uint8_t* out = pixels + static_cast<ptrdiff_t>(y) * pitch;
        int source = rows_[y];
        if (source == previous_source) {  // a source row shown on several lines: copy the first
            std::memcpy(out, previous, row_bytes);
            continue;
        }
        const uint8_t* in = screen + source * frame_width;
        auto* out32 = reinterpret_cast<uint32_t*>(out);
        for (size_t x = 0; x < columns_.size(); ++x)
            out32[x] = palette[in[columns_[x]]];
        previous = out;
        previous_source = source;
    }
}

}  // namespace host::sdl
