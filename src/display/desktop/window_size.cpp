#include "window_size.h"

#include <algorithm>
#include <cstdint>

namespace host::desktop {

namespace {

// `value` at `dpi`, rounded to the nearest pixel.
int scaled(int value, int dpi) {
    return static_cast<int>((int64_t{value} * dpi + standard_dpi / 2) / standard_dpi);
}

}  // namespace

WindowSize first_window_size(int usable_width, int usable_height, int dpi) {
    const int tallest = scaled(720, dpi);
    const int room = scaled(48, dpi);  // above and below, left and right
    int height = tallest;
    if (usable_width > 0 && usable_height > 0) {
        height = std::min({tallest, usable_height - 2 * room, (usable_width - 2 * room) * 3 / 4});
    }
    height = std::max(height, 150);
    return WindowSize{height * 4 / 3, height};
}

}  // namespace host::desktop
