#include "surface_size.h"

#include <algorithm>

#include "window_size.h"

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
    desktop::WindowSize size = desktop::first_window_size(output.width, output.height);
    return Size{size.width, size.height};
}

}  // namespace host::wayland
