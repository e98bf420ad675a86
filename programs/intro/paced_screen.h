// The screen the show is on, with the show's pace chosen as it opens (see pace.h).
#pragma once

#include "clock.h"
#include "pace.h"
#include "video_out.h"

namespace intro_app {

// As the screen opens, INTRO_PACE (`setting`) and what the screen says of its refresh choose
// the pace. In the display's, the screen's present() waits for its
// refreshes and the clock steps, so that each retrace begins as a refresh does; in the VGA's,
// the clock keeps real time. A note about the choice goes to stderr in one line as the screen
// closes: a terminal display would cover it before.
// INTRO_PACE's value; throws host::BadSetting where it is none of auto, display and vga.
virtual_pc::PaceSetting pace_setting();

class PacedScreen final : public virtual_pc::Display {
  public:
    PacedScreen(virtual_pc::Display& screen, virtual_pc::PacedClock& clock,
                virtual_pc::PaceSetting setting)
        : screen_(screen), clock_(clock), setting_(setting) {}

    void open() override;
    void present(const virtual_pc::Frame& frame) override { screen_.present(frame); }
    void close() override;
    double refresh_rate() const override { return screen_.refresh_rate(); }

    // What was chosen, once open, and the screen's refresh rate it was chosen for.
    const virtual_pc::PaceChoice& choice() const { return choice_; }
    double refresh_rate_at_open() const { return refresh_rate_at_open_; }

  private:
    virtual_pc::Display& screen_;
    virtual_pc::PacedClock& clock_;
    virtual_pc::PaceSetting setting_;
    bool chosen_ = false;
    virtual_pc::PaceChoice choice_;
    double refresh_rate_at_open_ = 0;
};

}  // namespace intro_app
