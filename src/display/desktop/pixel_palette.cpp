#include "pixel_palette.h"

#include <cstring>

#include "dac_colour.h"

namespace host::desktop {

bool PixelPalette::update(const uint8_t* dac, PixelLayout layout) {
    if (valid_ && std::memcmp(dac_, dac, sizeof dac_) == 0) return false;
    std::memcpy(dac_, dac, sizeof dac_);
    for (int i = 0; i < 256; ++i) {
        values_[i] = layout.opaque |
                     uint32_t{virtual_pc::expand_component(dac_[3 * i])} << layout.red_shift |
                     uint32_t{virtual_pc::expand_component(dac_[3 * i + 1])} << layout.green_shift |
                     uint32_t{virtual_pc::expand_component(dac_[3 * i + 2])} << layout.blue_shift;
    }
    valid_ = true;
    return true;
}

}  // namespace host::desktop
