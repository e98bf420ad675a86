// What the virtual PC's picture is handed to: its monitor, as it were.
#pragma once

#include <cstdint>

#include "screen_changes.h"

namespace virtual_pc {

// The picture as it stands when a vertical retrace begins.
struct Frame {
    uint32_t number;        // 1 for the first retrace after mode 13h was set
    const uint8_t* screen;  // 320 x 200 palette indices, row after row
    const uint8_t* dac;     // 256 x R, G, B, 6 bits a component
    // What was written since the frame before (all of it for the first frame, and where the
    // palette changed too): every frame carries it, so no display compares pictures.
    const ScreenChanges& changes;
};

inline constexpr int frame_width = 320;
inline constexpr int frame_height = 200;
inline constexpr int frame_pixels = frame_width * frame_height;
inline constexpr int frame_dac_bytes = 768;

// Mode 13h opens it, every retrace presents a frame, mode 03h closes it.
class Display {
  public:
    virtual ~Display() = default;
    virtual void open() {}
    virtual void present(const Frame& frame) = 0;
    virtual void close() {}

    // Once open: the display's refresh rate in Hz where it can show each frame on a refresh of
    // its own (a present that waits for the vertical sync, a compositor's frame callbacks); 0
    // where nothing says when it refreshes.
    virtual double refresh_rate() const { return 0; }
    // Paced by the display: from now on present() returns once the display has refreshed
    // `refreshes` times since the last frame shown, so that the show draws one frame for each
    // (0, the default: present() never waits for the display). A display that stops refreshing
    // (hidden, minimised) waits no longer than a few of the VGA's frames.
    virtual void pace_by_refresh(int refreshes) { (void)refreshes; }
};

}  // namespace virtual_pc
