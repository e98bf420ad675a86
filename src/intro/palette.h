// The intro's colours, the palette snapshot and the fade to black.
#pragma once

#include <stdint.h>

#include "screen.h"

namespace intro {

// Loaded into DAC registers 0 to 22 right after the mode switch: the background, the font's
// reds (2, 3) and the stars' grey ramp (5 to 21).
inline constexpr uint16_t intro_colour_count = 23;
extern const uint8_t intro_colours[intro_colour_count * 3];

// The whole DAC as it stood at start-up; the fade darkens it in place.
extern PaletteImage saved_palette;

// Fills saved_palette from the DAC, then unmasks interrupts.
void snapshot_palette();

// 64 retrace-paced steps, each one darker, ending with every DAC register and every byte of
// saved_palette at 0. Interrupts stay masked throughout.
void fade_to_black();

inline constexpr uint16_t fade_steps = 64;

}  // namespace intro
