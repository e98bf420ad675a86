// From the DAC's 6-bit components to 8-bit colour.
#pragma once

#include <cstdint>

namespace virtual_pc {

// Spreads 0..63 over 0..255 with both ends exact: 42 -> 170, 63 -> 255.
constexpr uint8_t expand_component(uint8_t v) {
    return static_cast<uint8_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4));
}

}  // namespace virtual_pc
