// The frames drawn into the window's buffers, each buffer brought up to date with the fewest
// pixels: the one place where the Wayland window uses the desktop windows' way of drawing a
// frame's changes (frame_drawer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame_drawer.h"
#include "surface_size.h"
#include "video_out.h"
#include "window.h"

namespace host::wayland {

using desktop::Area;

// The rectangles the compositor is told of a frame, each a request of 24 bytes: as many as go,
// with the buffer's attach, the frame callback and the commit, into the 4 KiB that libwayland
// sends at once, so that a frame is one write, and one read for the compositor. The show has
// about 140 to 200 a frame; those beyond are joined. Under Weston (headless, pixman) that cost
// the client a tenth less; Weston a quarter less at 640x480, and at 1920x1080, where it copies
// more pixels for the larger rectangles, 4 % more.
inline constexpr size_t most_damage_rectangles = 160;

// What a buffer holds: a picture drawn into it, if any since it was made, and what the frames
// since have changed (all of it where the palette changed).
struct HeldPicture {
    bool valid = false;
    virtual_pc::ScreenChanges since;
};

class FramePainter {
  public:
    FramePainter() = default;
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;

    // Every frame the window is given, drawn or not, before any is painted: what it changed
    // is added to what the screen and each buffer (`held`) lack.
    void note(const virtual_pc::Frame& frame) { unshown_.add(frame.changes); }
    static void note(const virtual_pc::Frame& frame, HeldPicture& held) {
        held.since.add(frame.changes);
    }

    // Buffers of `size` pixels from now on: the 4:3 area centred in them, the rest black; the
    // next frame is shown whole.
    void set_size(Size size);

    // Draws `frame` into the buffer at `pixels` (32-bit XRGB, `stride` bytes a row), which
    // holds `held`, redrawing only what changed there since. Returns the rectangles of the
    // buffer that differ from the frame shown before (the whole buffer for the first one),
    // which are what the compositor must take again; empty when the picture has not changed.
    const std::vector<Area>& paint(const virtual_pc::Frame& frame, uint8_t* pixels, int stride,
                                   HeldPicture& held, desktop::DrawTimes& times);

  private:
    Size size_{0, 0};
    desktop::FrameDrawer drawer_;
    desktop::ChangedAreas to_show_;  // what the compositor is told, fewer rectangles
    std::vector<Area> damage_;
    bool shown_valid_ = false;           // a frame has been shown at this size
    virtual_pc::ScreenChanges unshown_;  // what the frames since it changed
};

}  // namespace host::wayland
