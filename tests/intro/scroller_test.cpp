// The text scroller: slices, the band move, the text's wrap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scroller.h"
#include "test_machine.h"

namespace {

using testing_pc::TestMachine;

constexpr int text_length = 67;

// The pixel of the text at `column` of its endless strip (column 0 is the first pixel of the
// first character), glyph row r.
uint8_t text_pixel(long column, int r) {
    char c = intro::scroll_text[(column / 8) % text_length];
    int cell = static_cast<int>(std::strchr(intro::glyph_order, c) - intro::glyph_order);
    return intro::font_strip.pixels[r][cell * 8 + column % 8];
}

TEST(FontStrip, HoldsTheGlyphsInOrderAndABlankLastCell) {
    // 'a' row 0 is ".BBBBB..", '0' row 1 is ".BB...BS", '.' row 6 is "...BS...".
    const uint8_t a_row0[8] = {0, 2, 2, 2, 2, 2, 0, 0};
    const uint8_t zero_row1[8] = {0, 2, 2, 0, 0, 0, 2, 3};
    const uint8_t dot_row6[8] = {0, 0, 0, 2, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&intro::font_strip.pixels[0][0], a_row0, 8), 0);
    EXPECT_EQ(std::memcmp(&intro::font_strip.pixels[1][26 * 8], zero_row1, 8), 0);
    EXPECT_EQ(std::memcmp(&intro::font_strip.pixels[6][37 * 8], dot_row6, 8), 0);
    for (int r = 0; r < 9; ++r) {
        for (int c = 38 * 8; c < 320; ++c)
            EXPECT_EQ(intro::font_strip.pixels[r][c], 0);
    }
    EXPECT_EQ(std::string(intro::scroll_text, 38), "tabrisk warez in the palm of your hand");
    EXPECT_EQ(std::strlen(intro::scroll_text), size_t{text_length});
}

TEST(ScrollStep, TheNewSliceAppearsAtTheRightEdgeOfRows90To98) {
    TestMachine m;
    m.enter_mode_13h();
    intro::scroll_step();
    int t = 19;  // cell of 't'
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(m.pixel(318, 90 + r), intro::font_strip.pixels[r][t * 8]) << r;
        EXPECT_EQ(m.pixel(319, 90 + r), intro::font_strip.pixels[r][t * 8 + 1]) << r;
        EXPECT_EQ(m.pixel(0, 91 + r), 0);  // the slice moved on from the start of the row
    }
    EXPECT_EQ(intro::text_pos, 1);
    EXPECT_EQ(intro::glyph_col, t * 8 + 2);
    EXPECT_EQ(intro::slices_left, 3);
}

// After n steps the band shows the text's strip scrolled by 2n pixels, exactly, through
// several passes of the text and its wrap; rows 99 and 100 stay black.
TEST(ScrollStep, TheBandIsTheTextScrolledTwoPixelsPerFrame) {
    TestMachine m;
    m.enter_mode_13h();
    const long steps[] = {1, 4, 160, 267, 268, 269, 300, 2 * 268 + 3, 1000};
    long done = 0;
    for (long n : steps) {
        for (; done < n; ++done)
            intro::scroll_step();
        for (int r = 0; r < 11; ++r) {
            for (int x = 0; x < 320; ++x) {
                long column = 2 * n - 320 + x;
                uint8_t expected = column >= 0 && r < 9 ? text_pixel(column, r) : 0;
                ASSERT_EQ(m.pixel(x, 90 + r), expected)
                    << "step " << n << " row " << 90 + r << " x " << x;
            }
        }
    }
}

TEST(ScrollStep, WrapsFromTheLastSpaceToTheFirstCharacterWithoutABlankSlice) {
    TestMachine m;
    m.enter_mode_13h();
    for (int i = 0; i < 268; ++i)
        intro::scroll_step();
    EXPECT_EQ(intro::text_pos, text_length);
    EXPECT_EQ(intro::slices_left, 0);
    intro::scroll_step();
    EXPECT_EQ(intro::text_pos, 1);
    EXPECT_EQ(intro::glyph_col, 19 * 8 + 2);  // 't' again, its first slice drawn
}

TEST(ScrollStep, LeavesTheRestOfTheScreenAlone) {
    TestMachine m;
    m.enter_mode_13h();
    auto* vram = const_cast<uint8_t*>(m.pc->video_memory());
    for (int i = 0; i < 64000; ++i)
        vram[i] = (i / 320 >= 90 && i / 320 <= 100) ? 0 : 7;
    for (int i = 0; i < 50; ++i)
        intro::scroll_step();
    for (int i = 0; i < 64000; ++i) {
        int row = i / 320;
        if (row < 90 || row > 100) {
            ASSERT_EQ(vram[i], 7) << i;
        }
    }
}

}  // namespace
