// The DAC's 256 colours as the pixel values of a surface or texture.
#pragma once

#include <SDL_pixels.h>

#include <cstdint>

#include "display.h"

namespace host::sdl {

class PixelPalette {
  public:
    // Takes the frame's DAC; true when the colours differ from the last ones (or from none).
    bool update(const uint8_t* dac, const SDL_PixelFormat* format);
    void forget() { valid_ = false; }
    const uint32_t* values() const { return values_; }

  private:
    uint8_t dac_[frame_dac_bytes] = {};
    uint32_t values_[256] = {};
    bool valid_ = false;
};

}  // namespace host::sdl
