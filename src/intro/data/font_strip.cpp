#include "../scroller.h"

namespace intro {

namespace {

// The glyphs in cell order, each as its nine rows from top to bottom, eight pixels a row:
// '.' background (index 0), 'B' body (index 2, bright red), 'S' shade (index 3, darker red).
constexpr const char* glyph_rows[glyph_count] = {
    // a
    ".BBBBB.. BB...BB. BB...BB. BBBSSBB. BBS..BS. BBS..BS. BBS..BS. BBS..BS. SSS..SS.",
    // b
    "BBBBBB.. BB...BB. BB...BB. BBBSSB.. BBB..BB. BBS..BS. BBS..BS. BBS..BS. SSSSSS..",
    // c
    ".BBBBB.. BB...BS. BS...... BS...... BBS..... BBS..BB. BBS..BS. BBS..BS. .SSSSS..",
    // d
    "BBBBBB.. BB..SBS. BS...BS. BS...BS. BBS..BS. BBS..BS. BBS..BS. BBS.SBS. SSSSSS..",
    // e
    "BBBBBBB. BB...... BS...... BSBBBS.. BBB..... BBS..... BBS..... BBS..... SSSSSSS.",
    // f
    "BBBBBBS. BB...... BS...... BSBBBS.. BBS..... BBS..... BBS..... BBS..... SSS.....",
    // g
    ".BBBBB.. BB...BS. BS...... BS..BBB. BBS..BS. BBS..BS. BBS..BS. BBS..BS. .SSSSS..",
    // h
    "BB...BB. BB...BS. BS...BS. BSBBBBS. BBS..BS. BBS..BS. BBS..BS. BBS..BS. SSS..BS.",
    // i
    "BBBBBSS. ..BB.... ..BS.... ..BS.... ..BBS... ..BBS... ..BBS... ..BBS... BBBSSSS.",
    // j
    ".....BS. .....BS. .....BS. .....BS. ....BBS. BB..BBS. BS..BBS. BS..BBS. .BSSSS..",
    // k
    "BB...BS. BB..BS.. BS.BS... BSBB.... BBBBS... BBSBBS.. BBS.BB.. BBS.SBS. SSS..BS.",
    // l
    "BB...... BB...... BS...... BS...... BBS..... BBS..... BBS..... BBS..... SSSSSSS.",
    // m
    "BBS.BBB. BBBBSBS. BS.S.BS. BS...BS. BBS..BS. BBS..BS. BBS..BS. BBS..BS. SSS..SS.",
    // n
    "BBBBBB.. BS..SBS. BS...BS. BS...BS. BBS..BS. BBS..BS. BBS..BS. BBS..BS. SSS..SS.",
    // o
    ".BBBBB.. BB...BS. BS...BS. BS...BS. BBS..BS. BBS..BS. BBS..BS. BBS..BS. .SSSSS..",
    // p
    "BBBBBB.. BB...BB. BB...BS. BBBSBS.. BBS..... BBS..... BBS..... BBS..... SSS.....",
    // q
    ".BBBBB.. BB...BB. BS...BS. BS...BS. BBS..BS. BBS..BS. BBS..B.. BBS.BBB. .SSSBSS.",
    // r
    "BBBBBB.. BB...BB. BB...BS. BBBSBS.. BBS.SBS. BBS..BS. BBS..BS. BBS..BS. SSS..BS.",
    // s
    ".BBBBBB. BB...... BS...... .BBBBB.. ....SBB. .....BS. .....BS. ....SBS. SSSSSS..",
    // t
    "BBBBBSS. ..BB.... ..BS.... ..BS.... ..BBS... ..BBS... ..BBS... ..BBS... ..BSS...",
    // u
    "BB...BB. BS...BS. BS...BS. BS...BS. BBS..BS. BBS..BS. BBS..BS. BBS..BS. .SSSSS..",
    // v
    "BS...BB. BS...BS. BB...BS. SBS.BBS. .BB.BB.. .SBSBS.. ..BBB... ..SBS... ...S....",
    // w
    "BB...BB. BS...BS. BS...BS. BS.B.BS. BB.B.BS. BB.B.BS. BB.B.BS. BBBBSBS. .SSSSS..",
    // x
    "BB...BB. SBS.SBS. .SBSBS.. ..SBS... ..BBS... .BBSBS.. BBS.BBS. BB...BS. BS...BS.",
    // y
    "BB...BB. BB...BS. BBS.BBS. .BBSBS.. ..BBS... ..BBS... ..BBS... ..BBS... ..BSS...",
    // z
    "BBBBBBB. .....BB. ....SBS. .BBBBS.. BBBS.... BBS..... BBS..... BBS..... SSSSSSS.",
    // 0
    "..BBBBB. .BB...BS .BS..BBS .BS.BBBS .BBBBSBS .BBSS.BS .BBS..BS .BBS..BS ..SSSSS.",
    // 1
    "....BB.. ....BB.. ...BBS.. ....BS.. ....BS.. ....BS.. ....BS.. ....BB.. .BBBBSSS",
    // 2
    ".BBBBBB. ......BB ......BB ..BBBSB. .BBBS... .BBS.... .BBS.... .BBS.... .SSSSSSS",
    // 3
    ".BBBBBB. ......BB ......BB ...BBSB. ......BB ......BS ......BS ......BS .SSSSSS.",
    // 4
    ".BB...BB .BS...BS .BS...BS .BBBBBBS ......BS ......BS ......BS ......BS ......BS",
    // 5
    ".BBBBBBB .BB..... .BB..... .BBBSSS. ....SBBB .....BBS .....BBS ....SBBS .SSSSSS.",
    // 6
    "..BBBBB. .BB...BS .BS..... .BSSBBB. .BBS..BS .BBS..BS .BBS..BS .BBS..BS ..SSSSS.",
    // 7
    ".BBBBBB. .....SBS ......BS ......BS ......BS ......BS ......BS ......BS ......SS",
    // 8
    "..BBBBB. .BB...BS .BS...BS ..BBBBB. .BBS..BS .BBS..BS .BBS..BS .BBS..BS ..SSSSS.",
    // 9
    "..BBBBB. .BB...BS .BS...BS ..BBBBBS ......BS ......BS ......BS .....SBS .SSSSSS.",
    // -
    "........ ........ ........ ..BBBB.. ..SSSS.. ........ ........ ........ ........",
    // .
    "........ ........ ........ ........ ........ ........ ...BS... ...BS... ........",
    // space
    "........ ........ ........ ........ ........ ........ ........ ........ ........",
};

constexpr uint8_t pixel_index(char c) {
    return c == 'B' ? 2 : c == 'S' ? 3 : 0;
}

constexpr bool well_formed(const char* rows) {
    uint16_t n = 0;
    for (; rows[n] != '\0'; ++n) {
        char c = rows[n];
        bool gap = n % (glyph_width + 1) == glyph_width;
        if (gap ? c != ' ' : c != '.' && c != 'B' && c != 'S') return false;
    }
    return n == font_height * (glyph_width + 1) - 1;
}

constexpr FontStrip build_font_strip() {
    FontStrip strip{};
    for (uint8_t cell = 0; cell < glyph_count; ++cell) {
        const char* p = glyph_rows[cell];
        for (uint8_t row = 0; row < font_height; ++row) {
            for (uint8_t col = 0; col < glyph_width; ++col) {
                strip.pixels[row][cell * glyph_width + col] = pixel_index(*p++);
            }
            ++p;  // the space between rows
        }
    }
    return strip;
}

constexpr bool all_well_formed() {
    for (const char* rows : glyph_rows) {
        if (!well_formed(rows)) return false;
    }
    return true;
}
static_assert(all_well_formed(), "every glyph is nine rows of eight pixels");

}  // namespace

// Cell 39, past the last glyph, stays blank.
constinit const FontStrip font_strip = build_font_strip();

}  // namespace intro
