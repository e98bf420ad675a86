#include "pixel_fit.h"

#include <algorithm>
#include <cstring>

#include "picture.h"

namespace host::terminal {

PixelFit fit_pixels(int width, int height) {
    PixelFit fit;
    int area_width = std::min(width, height * 4 / 3);
    int area_height = area_width * 3 / 4;
    if (area_width < frame_width || area_height < frame_height) return fit;
    // Pixels 1.2 times as tall as wide: five across for every six down.
    fit.scale_y = area_height / frame_height;
    fit.scale_x = std::clamp((fit.scale_y * 5 + 3) / 6, 1, area_width / frame_width);
    fit.width = fit.scale_x * frame_width;
    fit.height = fit.scale_y * frame_height;
    fit.left = (width - fit.width) / 2;
    fit.top = (height - fit.height) / 2;
    return fit;
}

void enlarge_frame(const Frame& frame, const PixelFit& fit, std::vector<uint8_t>& rgb) {
    uint8_t colour[256][3];
    for (int i = 0; i < 256; ++i) {
        Rgb c = dac_colour(frame, i);
        colour[i][0] = c.r;
        colour[i][1] = c.g;
        colour[i][2] = c.b;
    }
    const size_t row_bytes = 3 * static_cast<size_t>(fit.width);
    rgb.resize(row_bytes * static_cast<size_t>(fit.height));
    uint8_t* out = rgb.data();
    for (int y = 0; y < frame_height; ++y) {
        uint8_t* first = out;
        const uint8_t* row = frame.screen + y * frame_width;
        for (int x = 0; x < frame_width; ++x) {
            const uint8_t* c = colour[row[x]];
            for (int i = 0; i < fit.scale_x; ++i) {
                *out++ = c[0];
                *out++ = c[1];
                *out++ = c[2];
            }
        }
        for (int i = 1; i < fit.scale_y; ++i, out += row_bytes)
            std::memcpy(out, first, row_bytes);
    }
}

}  // namespace host::terminal
