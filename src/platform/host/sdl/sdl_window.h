// The show in a window on the desktop, through SDL: full screen at the desktop's resolution,
// Alt+Enter switches to a resizable window and back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display.h"
#include "input.h"

namespace host::sdl {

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

class Window : public Display {
  public:
    virtual const DrawTimes& draw_times() const = 0;
    // From now on the draw times are taken too.
    virtual void time_drawing() = 0;
};

// How the picture reaches the window, as INTRO_WINDOW_PATH says (for tests and benchmarks):
// auto (or unset), surface or renderer through SDL, or the intro's own Wayland client. Throws
// host::BadSetting for any other value.
enum class WindowPath : uint8_t { automatic, surface, renderer, wayland };
WindowPath window_path();

// Who scales the picture on X11's surface path, as INTRO_X11_SCALING says: auto (or unset),
// the X server where it can do so exactly, else the intro; intro, the intro always (for tests
// and benchmarks, or a server whose scaling is off). Throws host::BadSetting for any other.
enum class X11Scaling : uint8_t { automatic, intro };
X11Scaling x11_scaling();

// Starts SDL's video and makes the (still hidden) window; mode 13h shows it. Empty, with
// `error` saying why, where no display can be opened. Keys and the window's close button go
// to `input`, read as each frame is presented.
std::unique_ptr<Window> open_window(Input& input, std::string& error);

}  // namespace host::sdl
