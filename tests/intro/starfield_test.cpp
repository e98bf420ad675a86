// Spawning, projecting, plotting and retiring stars.
#include <gtest/gtest.h>

#include "starfield.h"
#include "test_machine.h"

namespace {

using intro::stars;
using testing_pc::TestMachine;

// Counts from the slots themselves, where depth 0 marks a free one, so that live_star_count can be
// checked against it.
int live_slots() {
    int n = 0;
    for (const auto& star : stars)
        n += star.depth != 0;
    return n;
}

// Each spawned star takes one entry per cursor, scaled by 8, and both cursors step together: 250
// stars carry y from 125 to 375 and x from 250 to 500, which wraps to 0.
TEST(SpawnStars, FillsEveryFreeSlotOnTheFirstFrameFromBothCursors) {
    TestMachine m;
    EXPECT_EQ(intro::x_cursor, 250);
    EXPECT_EQ(intro::y_cursor, 125);
    intro::spawn_stars();
    EXPECT_EQ(intro::live_star_count, 250);
    EXPECT_EQ(live_slots(), 250);
    EXPECT_EQ(stars[0].x, 75 * 8);
    EXPECT_EQ(stars[0].y, -128 * 8);
    EXPECT_EQ(stars[0].depth, 4096);
    EXPECT_EQ(stars[1].x, 79 * 8);
    EXPECT_EQ(stars[1].y, 147 * 8);
    EXPECT_EQ(intro::x_cursor, 0);  // 250 + 250 wrapped
    EXPECT_EQ(intro::y_cursor, 375);

    intro::spawn_stars();  // full: nothing changes
    EXPECT_EQ(intro::x_cursor, 0);
    EXPECT_EQ(intro::y_cursor, 375);
}

TEST(SpawnStars, StopsRightAfterTheYCursorWraps) {
    TestMachine m;
    // Entries 498 and 499 are the last two, so two stars spawn before the wrap ends the call. 123
    // keeps x 125 ahead of y, modulo 500.
    intro::y_cursor = 498;
    intro::x_cursor = 123;
    intro::spawn_stars();
    EXPECT_EQ(intro::live_star_count, 2);
    EXPECT_EQ(stars[1].y, intro::star_coords[499] * 8);
    EXPECT_EQ(intro::y_cursor, 0);
    EXPECT_EQ(intro::x_cursor, 125);

    intro::spawn_stars();  // the next frame fills the rest
    EXPECT_EQ(intro::live_star_count, 250);
    EXPECT_EQ(stars[2].y, intro::star_coords[0] * 8);
}

TEST(SpawnStars, FillsTheFreeSlotsInOrderAndKeepsTheirOldPlotOffset) {
    TestMachine m;
    intro::spawn_stars();
    stars[7].depth = 0;
    stars[7].plot_offset = 4321;
    stars[200].depth = 0;
    // Slots 7 and 200 were freed by hand, so the count has to be lowered by hand as well.
    intro::live_star_count = 248;
    uint16_t y = intro::y_cursor;
    intro::spawn_stars();
    EXPECT_EQ(stars[7].y, intro::star_coords[y] * 8);
    EXPECT_EQ(stars[200].y, intro::star_coords[y + 1] * 8);
    // move_stars later uses the kept offset to erase the pixel of the slot's former star.
    EXPECT_EQ(stars[7].plot_offset, 4321);
    EXPECT_EQ(stars[7].shade, 0);
}

// One star in slot 0 with the given position; everything else free.
void place(int16_t x, int16_t y, int16_t depth, uint16_t plot_offset = 0) {
    // The other slots are not touched, so they must be free already for the count of 1 to be true.
    stars[0] = intro::Star{x, y, depth, plot_offset, 0};
    intro::live_star_count = 1;
}

// A coordinate projects as value * 256 / depth, truncated towards zero and added to the centre
// (160, 100): 600 * 256 / 4096 gives 37, hence column 197. The colour index is the depth's high
// byte plus 5, taken before the depth drops by 20.
TEST(MoveStars, ProjectsPlotsInTheDepthsGreyAndMovesCloser) {
    TestMachine m;
    m.enter_mode_13h();
    place(75 * 8, -128 * 8, 4096);
    intro::move_stars();
    // x / 2 + 160 = 197, -128 / 2 + 100 = 36; depth 4096 has high byte 16 -> index 21.
    EXPECT_EQ(stars[0].plot_offset, 36 * 320 + 197);
    EXPECT_EQ(m.pixel(197, 36), 21);
    EXPECT_EQ(stars[0].depth, 4076);

    intro::move_stars();              // 37.68 and -64.3 truncate to the same pixel
    EXPECT_EQ(m.pixel(197, 36), 20);  // high byte 15

    place(10 * 8, -10 * 8, 400);  // near: (211, 49) in index 6, then (213, 47)
    intro::move_stars();
    EXPECT_EQ(m.pixel(211, 49), 6);
    intro::move_stars();
    EXPECT_EQ(m.pixel(211, 49), 0);
    EXPECT_EQ(m.pixel(213, 47), 6);
    EXPECT_EQ(stars[0].depth, 360);
}

struct BandCase {
    // In table units, before the scaling by 8; at depth 4096 the row is 100 + y_entry / 2.
    int16_t y_entry;
    int row;  // on the first frame
};

class BandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandTest, StarsTouchingTheTextBandAreRetiredUndrawn) {
    TestMachine m;
    m.enter_mode_13h();
    const BandCase& c = GetParam();
    place(10 * 8, static_cast<int16_t>(c.y_entry * 8), 4096, 5000);
    intro::move_stars();
    // Both edges belong to the band. Truncation towards zero makes -21 / 2 equal -10, so entry -21
    // lands on row 90 and is retired, while -22 lands on 89 and is drawn.
    bool in_band = c.row >= 90 && c.row <= 100;
    EXPECT_EQ(stars[0].depth == 0, in_band);
    EXPECT_EQ(intro::live_star_count, in_band ? 0 : 1);
    EXPECT_EQ(m.pixel(165, c.row) != 0, !in_band);
}

INSTANTIATE_TEST_SUITE_P(Rows, BandTest,
                         ::testing::Values(BandCase{-22, 89}, BandCase{-21, 90}, BandCase{-1, 100},
                                           BandCase{0, 100}, BandCase{1, 100}, BandCase{2, 101},
                                           BandCase{-200, 0}, BandCase{199, 199}),
                         [](const ::testing::TestParamInfo<BandCase>& param) {
                             // Entries -1, 0 and 1 all give row 100, so the index is needed to
                             // keep the test names unique.
                             return "row_" + std::to_string(param.param.row) + "_entry_" +
                                    std::to_string(param.index);
                         });

TEST(MoveStars, RetiresStarsThatLeaveTheScreen) {
    TestMachine m;
    m.enter_mode_13h();
    struct {
        int16_t x, y, depth;
    } const leaving[] = {
        {-2000, 100, 1000},  // column -352: negative reads as a huge unsigned column
        {2000, 100, 1000},   // column 672
        {100, -2000, 1000},  // row below 0
        {100, 1600, 1000},   // row 509
        {8, 8, 16},          // the last depth a star reaches: row 228
    };
    for (const auto& s : leaving) {
        place(s.x, s.y, s.depth, 321);
        intro::move_stars();
        EXPECT_EQ(stars[0].depth, 0) << s.x << "," << s.y;
        // Retiring leaves plot_offset alone, so the slot still remembers its last pixel when it is
        // reused.
        EXPECT_EQ(stars[0].plot_offset, 321);
        EXPECT_EQ(intro::live_star_count, 0);
    }
}

TEST(MoveStars, AReusedSlotErasesItsOldPixelFirst) {
    TestMachine m;
    m.enter_mode_13h();
    m.pc->make_active();
    place(8, 80 * 8, 4096, 1234);
    // The erase goes by offset and doesn't look at what the pixel holds now, so even a foreign
    // value is cleared.
    const_cast<uint8_t*>(m.pc->video_memory())[1234] = 99;  // drawn there since
    intro::move_stars();
    EXPECT_EQ(m.pixel(1234 % 320, 1234 / 320), 0);

    // A slot never used before erases the top-left pixel.
    stars[1] = intro::Star{8, 80 * 8, 4096, 0, 0};
    // place() set the count to 1; filling slot 1 directly means raising it here.
    intro::live_star_count = 2;
    const_cast<uint8_t*>(m.pc->video_memory())[0] = 77;
    intro::move_stars();
    EXPECT_EQ(m.pixel(0, 0), 0);
}

TEST(MoveStars, AHigherSlotsEraseCanClearALowerSlotsPixel) {
    TestMachine m;
    m.enter_mode_13h();
    stars[0] = intro::Star{0, 60 * 8, 4096, 0, 0};  // plots (160, 130)
    // The old offset is exactly where slot 0 plots in this call. Slots are handled one after the
    // other, each erasing and then plotting, so slot 1 wipes the fresh pixel although star 0 stays
    // live.
    stars[1] = intro::Star{8 * 8, 8 * 8, 4096, 130 * 320 + 160, 0};
    intro::live_star_count = 2;
    intro::move_stars();
    EXPECT_EQ(m.pixel(160, 130), 0);
    EXPECT_EQ(m.pixel(164, 104), 21);
}

// Over a long run: every star in the table's 500 positions is retired before its depth could
// reach zero, and the live count matches the slots.
TEST(Starfield, LongRunKeepsItsInvariants) {
    TestMachine m;
    m.enter_mode_13h();
    for (int frame = 0; frame < 5000; ++frame) {
        // Spawning comes first, so slots retired by the previous frame's move are refilled before
        // the next one.
        intro::spawn_stars();
        intro::move_stars();
        ASSERT_EQ(intro::live_star_count, live_slots());
        ASSERT_LT(intro::x_cursor, 500);
        // Adding 500 keeps the left side of the remainder from going negative: after the first
        // spawn x is 0 and y is 375, and 0 + 500 - 375 is 125.
        ASSERT_EQ((intro::x_cursor + 500 - intro::y_cursor) % 500, 125);
        for (const auto& star : stars) {
            // From 4096 in steps of 20 a star reaches 16 after 204 moves, and one more step would
            // give -4. At 16 a y entry moves the row by 128 per unit, so 1 gives row 228 and -1
            // gives -28, both off the screen, while 0 gives row 100, inside the band. No star
            // survives that move.
            ASSERT_GE(star.depth, 0);
            ASSERT_LT(star.plot_offset, 64000);
        }
    }
}

}  // namespace
