// The picture and the colours as the intro works with them.
#pragma once

#include <stdint.h>

namespace intro {

// Mode 13h video memory: 200 rows of 320 palette indices, row after row with no gap, so pixel
// (column c, row r) is at offset 320 * r + c.
inline constexpr uint16_t screen_width = 320;
inline constexpr uint16_t screen_height = 200;
inline constexpr uint16_t screen_bytes = screen_width * screen_height;
using Screen = uint8_t[screen_bytes];

// The 256 DAC registers as R, G, B triples in register order, 6 bits a component.
inline constexpr uint16_t dac_registers = 256;
inline constexpr uint16_t palette_bytes = dac_registers * 3;
using PaletteImage = uint8_t[palette_bytes];

}  // namespace intro
