// The text that crawls through the middle of the Screen.
#pragma once

#include <stdint.h>

namespace intro {

// One image of 40 cells of 8 x 9 pixels, stored row by row; cell k covers columns 8k to 8k + 7.
inline constexpr uint16_t font_width = 320;
inline constexpr uint8_t font_height = 9;
inline constexpr uint8_t glyph_width = 8;
inline constexpr uint8_t glyph_count = 39;
struct FontStrip {
    uint8_t pixels[font_height][font_width];
};
extern const FontStrip font_strip;

// The characters of the font in cell order; no terminator.
extern const char glyph_order[glyph_count];

// The text shown, NUL-terminated, repeated forever.
extern const char scroll_text[68];

extern uint16_t text_pos;    // next character of scroll_text
extern uint16_t glyph_col;   // font_strip column of the next slice
extern uint8_t slices_left;  // slices of the current character still to draw

// Screen offsets: the slice lands at the start of rows 91 to 99, the band is rows 90 to 99.
inline constexpr uint16_t slice_offset = 29120;
inline constexpr uint16_t band_offset = 28800;
inline constexpr uint16_t band_bytes = 3200;
inline constexpr uint8_t slices_per_glyph = 4;

// Draws the next two-pixel slice of text and moves the band two pixels to the left.
void scroll_step();

}  // namespace intro
