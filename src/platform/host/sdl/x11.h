// What the SDL window needs to know of the X server beneath it, when there is one.
#pragma once

#include <SDL_video.h>

namespace host::sdl {

// False only on an X server where no window manager has said it runs (EWMH's
// _NET_SUPPORTING_WM_CHECK); there a window covering the display is full screen already, and
// SDL would wait in vain for one to answer a request for full screen.
bool window_manager_runs(SDL_Window* window);

// The Render picture through which the intro draws on an X window, if any. The server frees
// it with the window; an X error about it then means that the window has gone.
void note_picture_of(unsigned long window, unsigned long picture);
void forget_picture(unsigned long picture);
unsigned long picture_of(unsigned long window);

// Whether events may be waiting: false only on X11 when none is queued and none has arrived.
// Reading SDL's events costs more than a frame's whole show where there are none.
class EventCheck {
  public:
    explicit EventCheck(SDL_Window* window);
    bool may_have_events() const;

  private:
    void* display_ = nullptr;  // the X connection, when SDL draws on X11
};

}  // namespace host::sdl
