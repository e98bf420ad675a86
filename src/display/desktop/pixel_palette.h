// The DAC's 256 colours as the values of 32-bit pixels, 8 bits a component.
#pragma once

#include <cstdint>

#include "video_out.h"

namespace host::desktop {

// Where each component of a 32-bit pixel lies: its lowest bit. XRGB8888 by default.
struct PixelLayout {
    int red_shift = 16;
    int green_shift = 8;
    int blue_shift = 0;
    uint32_t opaque = 0;  // the alpha bits, where the pixels have them
};

class PixelPalette {
  public:
    // Takes the frame's DAC; true when the colours differ from the last ones (or from none).
    bool update(const uint8_t* dac, PixelLayout layout = {});
    // The next update makes the values anew (a new layout, or a screen that lost them).
    void forget() { valid_ = false; }
    const uint32_t* values() const { return values_; }

  private:
    uint8_t dac_[virtual_pc::frame_dac_bytes] = {};
    uint32_t values_[256] = {};
    bool valid_ = false;
};

}  // namespace host::desktop
