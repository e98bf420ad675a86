#include "scaled_screen.h"

#include <cstring>

#include "video_out.h"

namespace capture {

ScaledScreen::ScaledScreen(Scale scale)
    : scale_(scale),
      width_(virtual_pc::frame_width * static_cast<int>(scale.x)),
      height_(virtual_pc::frame_height * static_cast<int>(scale.y)) {
    if (scale.x != 1 || scale.y != 1)
        pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

const uint8_t* ScaledScreen::enlarge(const uint8_t* screen) {
    if (pixels_.empty()) return screen;
    const auto row_bytes = static_cast<size_t>(width_);
    for (size_t r = 0; r < virtual_pc::frame_height; ++r) {
        uint8_t* first = pixels_.data() + r * scale_.y * row_bytes;
        const uint8_t* in = screen + r * virtual_pc::frame_width;
        for (size_t c = 0; c < virtual_pc::frame_width; ++c)
            std::memset(first + c * scale_.x, in[c], scale_.x);
        for (uint32_t copy = 1; copy < scale_.y; ++copy)
            std::memcpy(first + copy * row_bytes, first, row_bytes);
    }
    return pixels_.data();
}

}  // namespace capture
