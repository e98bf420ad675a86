#include "surface_size.h"

#include <algorithm>

namespace host::wayland {

Size buffer_size(Size size, Scale scale) {
    if (scale.fractional > 0) {
        auto times = [&](int n) {
            return static_cast<int>((int64_t{n} * scale.fractional + 60) / 120);
        };
        return Size{times(size.width), times(size.height)};
    }
    int whole = std::max(scale.whole, 1);
    return Size{size.width * whole, size.height * whole};
}

Size first_window_size(Size output) {
    constexpr int frame_room = 48;  // above and below, left and right
    if (output.width <= 0 || output.height <= 0) output = Size{960 + 96, 720 + 96};
    int height =
        std::min({720, output.height - 2 * frame_room, (output.width - 2 * frame_room) * 3 / 4});
    height = std::max(height, 150);
    return Size{height * 4 / 3, height};
}

}  // namespace host::wayland
