// The window's size in the compositor's units and in the screen's own pixels, where the
// picture is drawn so that the compositor shows it as it is, never scaled again.
#pragma once

#include <cstdint>

namespace host::wayland {

struct Size {
    int width, height;
};

// How the compositor scales what it shows: a whole factor of the outputs the window is on
// (wl_output), and, where it offers wp_fractional_scale_v1, the scale it prefers in 120ths
// (0 where it says none).
struct Scale {
    int whole = 1;
    uint32_t fractional = 0;
};

// The pixels of the screen that a window of `size` (the compositor's units) covers: whole times
// as many, or with a fractional scale the size times the scale, rounded half away from zero.
Size buffer_size(Size size, Scale scale);

// At first, out of full screen: as on every desktop (window_size.h), the output (in the
// compositor's units) the screen.
Size first_window_size(Size output);

}  // namespace host::wayland
