// The 256-colour palette of xterm and the terminals that follow it, for terminals without
// 24-bit colour: the colour cube (16 to 231) and the grey ramp (232 to 255). The first 16
// colours differ from terminal to terminal and are not used.
#pragma once

#include <cstdint>

#include "picture.h"

namespace host::terminal {

// How far apart two colours look: the squared differences of red, green and blue, weighed by
// their shares of luma.
uint32_t luma_distance(const Rgb& a, const Rgb& b);

// The palette entry nearest to `c` by luma_distance, so that greys stay greys and brighter stays
// brighter.
uint8_t nearest_256(const Rgb& c);

// The colour of entry `index` (16 to 255).
Rgb colour_of_256(uint8_t index);

}  // namespace host::terminal
