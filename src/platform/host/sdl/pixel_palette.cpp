#include "pixel_palette.h"

#include <cstring>

#include "colour.h"

namespace host::sdl {

bool PixelPalette::update(const uint8_t* dac, const SDL_PixelFormat* format) {
    if (valid_ && std::memcmp(dac_, dac, sizeof dac_) == 0) return false;
    std::memcpy(dac_, dac, sizeof dac_);
    for (int i = 0; i < 256; ++i) {
        values_[i] =
            SDL_MapRGB(format, expand_component(dac_[3 * i]), expand_component(dac_[3 * i + 1]),
                       expand_component(dac_[3 * i + 2]));
    }
    valid_ = true;
    return true;
}

}  // namespace host::sdl
