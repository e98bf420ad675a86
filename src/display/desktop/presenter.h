// How a window's picture is drawn, one way of drawing it each: the window (SDL's, or another
// program's lent to a screen saver) keeps its events, a presenter its pixels.
#pragma once

#include "video_out.h"
#include "window.h"

namespace host::desktop {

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
    virtual void draw(const virtual_pc::Frame& frame, DrawTimes& times) = 0;
};

}  // namespace host::desktop
