// The frames drawn into the window's buffers, each buffer brought up to date with the fewest
// pixels: the one place where the Wayland window uses the desktop windows' scaler and their
// finder of changed rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "changed_areas.h"
#include "picture_scaler.h"
#include "pixel_palette.h"
#include "surface_size.h"
#include "video_out.h"
#include "window.h"

namespace host::wayland {

using desktop::Area;

// What a buffer holds: the picture last drawn into it, if any since it was made, and what the
// frames since have changed where they said so (else the pictures are compared).
struct HeldPicture {
    uint8_t screen[virtual_pc::frame_pixels];
    uint8_t dac[virtual_pc::frame_dac_bytes];
    bool valid = false;
    virtual_pc::ScreenChanges since;
    bool since_known = true;
};

class FramePainter {
  public:
    FramePainter() = default;
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;

    // Every frame the window is given, drawn or not, before any is painted: what it changed
    // is added to what the screen and each buffer (`held`) lack.
    void note(const virtual_pc::Frame& frame);
    static void note(const virtual_pc::Frame& frame, HeldPicture& held);

    // Buffers of `size` pixels from now on: the 4:3 area centred in them, the rest black; the
    // next frame is shown whole.
    void set_size(Size size);

    // Draws `frame` into the buffer at `pixels` (32-bit XRGB, `stride` bytes a row), which
    // holds `held`, redrawing only what differs there. Returns the rectangles of the buffer
    // that differ from the frame shown before (the whole buffer for the first one), which are
    // what the compositor must take again; empty when the picture has not changed.
    const std::vector<Area>& paint(const virtual_pc::Frame& frame, uint8_t* pixels, int stride,
                                   HeldPicture& held, desktop::DrawTimes& times);

    // The 4:3 area within the buffer.
    Area area() const { return area_; }

  private:
    Size size_{0, 0};
    Area area_{0, 0, 0, 0};
    desktop::PictureScaler scaler_;
    desktop::PixelPalette palette_;
    desktop::ChangedAreas to_draw_;
    desktop::ChangedAreas to_show_;
    std::vector<Area> parts_;
    std::vector<Area> damage_;
    uint8_t shown_[virtual_pc::frame_pixels] = {};  // the frame shown last
    bool shown_valid_ = false;
    virtual_pc::ScreenChanges unshown_;  // what the frames since it changed
    bool unshown_known_ = true;
};

}  // namespace host::wayland
