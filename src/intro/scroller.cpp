#include "scroller.h"

#include <pc.h>

#include "screen.h"

namespace intro {

uint16_t text_pos;
uint16_t glyph_col;
uint8_t slices_left;

namespace {

// The first cell holding c; a character missing from the font shows as the last cell, a space.
uint8_t glyph_cell(char c) {
    uint8_t k = 0;
    while (k < glyph_count - 1 && glyph_order[k] != c)
        ++k;
    return k;
}

}  // namespace

void scroll_step() {
    if (slices_left == 0) {
        if (scroll_text[text_pos] == '\0') text_pos = 0;
        char c = scroll_text[text_pos++];
        glyph_col = static_cast<uint16_t>(glyph_cell(c) * glyph_width);
        slices_left = slices_per_glyph;
    }

    for (uint8_t r = 0; r < font_height; ++r) {
        auto target = static_cast<uint16_t>(slice_offset + r * screen_width);
        pc::poke_screen(target, font_strip.pixels[r][glyph_col]);
        pc::poke_screen(static_cast<uint16_t>(target + 1), font_strip.pixels[r][glyph_col + 1]);
    }
    pc::move_screen(band_offset, band_offset + 2, band_bytes);

    glyph_col = static_cast<uint16_t>(glyph_col + 2);
    --slices_left;
}

}  // namespace intro
