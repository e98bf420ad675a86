// How the picture reaches the window. Two ways, chosen as the window opens: our own scaled
// pixels through SDL's window surface, or the 320x200 picture as a texture that SDL's renderer
// scales (on the GPU, where there is one).
#pragma once

#include <SDL_video.h>

#include <memory>
#include <string>

#include "display.h"
#include "sdl_window.h"

namespace host::sdl {

class Presenter {
  public:
    virtual ~Presenter() = default;
    // The costly part of the first frame, done before the show starts.
    virtual void prepare() = 0;
    // Once prepared, as Display::refresh_rate(): the display's refresh rate where showing a
    // frame can wait for the display's refresh, else 0.
    virtual double refresh_rate() const { return 0; }
    // As Display::pace_by_refresh(): from now on draw() returns once the frame has been shown
    // on `refreshes` refreshes of the display (0: at once).
    virtual void pace_by_refresh(int refreshes) { (void)refreshes; }
    // The window's size changed or its contents were lost: the next frame is drawn whole.
    virtual void redraw_all() = 0;
    // Shows the frame, adding where the time went to `times`. Throws std::runtime_error when
    // the window cannot be drawn.
    virtual void draw(const Frame& frame, DrawTimes& times) = 0;
};

// Scaled in memory and sent to the window system (on X11 through shared memory), only the
// parts that changed: the least work where there is no GPU. Empty, with `error` saying why,
// where SDL gives the window no surface (on Wayland).
std::unique_ptr<Presenter> surface_presenter(SDL_Window* window, std::string& error);

// The same on X11 through images of our own in memory shared with the X server; empty where
// the server cannot share memory with us (a remote display, no MIT-SHM) or its pixels are not
// 32-bit RGB.
std::unique_ptr<Presenter> shared_image_presenter(SDL_Window* window);

// Through SDL's renderer (OpenGL or OpenGL ES where they work, else SDL's own software
// renderer), scaled with nearest sampling; paced by the display where its presents wait for
// the display's refresh. Empty, with `error` saying why, where SDL has no renderer for the
// window.
std::unique_ptr<Presenter> renderer_presenter(SDL_Window* window, std::string& error);

// Where the renderer draws without a GPU, on Mesa's llvmpipe, the number of threads it draws
// on suits the screen, unless LP_NUM_THREADS says otherwise. Before the window is created.
void share_software_drawing();

// SDL's reason for the last failure, or words saying that it gave none.
std::string sdl_reason();
// Throws std::runtime_error: `what` failed, and SDL's reason.
[[noreturn]] void fail(const char* what);

// CPU time of this thread: what presenting costs, without the waits for the window system.
uint64_t cpu_ns();

// The CPU time of this thread from lap to lap, where it is wanted; where not, nothing, and no
// system call to read it.
class Stopwatch {
  public:
    explicit Stopwatch(bool on) : on_(on), mark_(on ? cpu_ns() : 0) {}
    uint64_t lap() {
        if (!on_) return 0;
        uint64_t now = cpu_ns();
        uint64_t ns = now - mark_;
        mark_ = now;
        return ns;
    }

  private:
    bool on_;
    uint64_t mark_;
};

}  // namespace host::sdl
