// A window on the desktop that shows the virtual PC's screen, whichever window system draws it
// (SDL's window, the intro's own Wayland client, a window lent by a screen saver): what the
// programs and benchmarks ask of every one of them.
#pragma once

#include <cstdint>

#include "video_out.h"

namespace host::desktop {

// Where presenting frames costs CPU time, summed over all frames. The times are taken only
// when `timed` (reading the CPU time is a system call each time).
struct DrawTimes {
    bool timed = false;
    uint64_t frames = 0;
    uint64_t events_ns = 0;   // reading keys and window events
    uint64_t palette_ns = 0;  // the DAC to pixel values, on frames where it changed
    uint64_t scale_ns = 0;    // the indexed picture to the scaled pixels
    uint64_t upload_ns = 0;   // the pixels to the screen
    uint64_t rectangles = 0;  // sent to the screen, each a request to the window system
    uint64_t pixels = 0;      // in those rectangles, on the screen
};

class Window : public virtual_pc::Display {
  public:
    virtual const DrawTimes& draw_times() const = 0;
    // From now on the draw times are taken too.
    virtual void time_drawing() = 0;
};

}  // namespace host::desktop
