#include "pixel_fit.h"

#include <algorithm>
#include <cstdint>

namespace host::terminal {

PixelFit fit_pixels(int width, int height) {
    PixelFit fit;
    // As tall as the largest 4:3 area, and pixels 1.2 times as tall as wide (five across for
    // every six down), rounded to the nearest, as far as the width allows.
    // In 64 bits: any int, however large, gives its area.
    auto area_height = static_cast<int>(std::min<int64_t>(height, int64_t{width} * 3 / 4));
    if (width < virtual_pc::frame_width || area_height < virtual_pc::frame_height) {
        // Shrunk: the largest 4:3 area itself.
        fit.width = static_cast<int>(
            std::max<int64_t>(0, std::min<int64_t>(width, int64_t{height} * 4 / 3)));
        fit.height = static_cast<int>(int64_t{fit.width} * 3 / 4);
        if (fit.height <= 0) fit.width = fit.height = 0;
    } else {
        fit.scale_y = area_height / virtual_pc::frame_height;
        fit.scale_x = std::clamp((fit.scale_y * 5 + 3) / 6, 1, width / virtual_pc::frame_width);
        fit.width = fit.scale_x * virtual_pc::frame_width;
        fit.height = fit.scale_y * virtual_pc::frame_height;
    }
    fit.left = (width - fit.width) / 2;
    fit.top = (height - fit.height) / 2;
    return fit;
}

}  // namespace host::terminal
