// The picture encoders for terminals that show pixels: what they write, read back by a screen
// of our own, shows the intro's frames exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dac_colour.h"
#include "kitty_encoder.h"
#include "pixel_fit.h"
#include "sixel_encoder.h"
#include "terminal_screen.h"
#include "test_machine.h"

namespace host::terminal {
void PrintTo(const PixelFit& f, std::ostream* os) {
    *os << f.width << "x" << f.height << " at " << f.left << "," << f.top << " (" << f.scale_x
        << "x" << f.scale_y << ")";
}
}  // namespace host::terminal

namespace {

using host::terminal::KittyEncoder;
using host::terminal::KittyLayout;
using host::terminal::lay_out_kitty;
using host::terminal::PixelFit;
using host::terminal::SixelEncoder;
using host::terminal::SixelLimits;
using host::terminal::TerminalGeometry;
using testing_pc::ScreenPixel;
using testing_pc::TerminalScreen;
using virtual_pc::Frame;

// The intro's frames 1 to 260 on the stepped virtual PC: stars, then the text coming in.
const std::vector<testing_pc::Shot>& intro_frames() {
    static std::vector<testing_pc::Shot> shots = [] {
        testing_pc::TestMachine machine;
        machine.display.keep_screens = true;
        machine.pc->stop_after(260);
        machine.run_intro();
        return machine.display.shots;
    }();
    return shots;
}
virtual_pc::Frame frame(const testing_pc::Shot& shot) {
    static const virtual_pc::ScreenChanges all;  // each shot drawn whole, as a first frame
    return {shot.number, shot.screen.data(), shot.dac.data(), all};
}

ScreenPixel expected_colour(const virtual_pc::Frame& f, int index) {
    const uint8_t* c = f.dac + 3 * index;
    return {virtual_pc::expand_component(c[0]), virtual_pc::expand_component(c[1]),
            virtual_pc::expand_component(c[2])};
}
// A colour as it comes through sixel's percentages.
ScreenPixel through_percent(ScreenPixel p) {
    auto f = [](uint8_t v) { return uint8_t(testing_pc::through_sixel_percent(v)); };
    return {f(p.r), f(p.g), f(p.b)};
}

// The screen shows the frame enlarged as `fit` says (or shrunk, each pixel the brightest of
// those it covers) and black everywhere else; "" or the first difference.
std::string compare(const TerminalScreen& screen, const virtual_pc::Frame& f, const PixelFit& fit,
                    bool percent) {
    std::vector<uint8_t> shrunk;
    if (fit.shrunk()) host::terminal::shrink_frame(f, fit.width, fit.height, shrunk);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            int fx = x - fit.left, fy = y - fit.top;
            ScreenPixel want{};
            if (fx >= 0 && fy >= 0 && fx < fit.width && fy < fit.height) {
                want = expected_colour(
                    f, fit.shrunk() ? shrunk[size_t(fy * fit.width + fx)]
                                    : f.screen[fy / fit.scale_y * 320 + fx / fit.scale_x]);
            }
            if (percent) want = through_percent(want);
            if (!(screen.at(x, y) == want)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " of frame " +
                       std::to_string(f.number);
            }
        }
    }
    return "";
}

TEST(FitPixels, WholeFactorsNearFourByThree) {
    struct Case {
        int width, height;
        PixelFit fit;
    };
    const Case cases[] = {
        {1600, 1000, {4, 5, 1280, 1000, 160, 0}},  // 160 x 50 cells of 10 x 20
        {1120, 686, {3, 3, 960, 600, 80, 43}},     // 2.5 across rounded up
        {640, 400, {2, 2, 640, 400, 0, 0}},
        {1920, 1080, {4, 5, 1280, 1000, 320, 40}},
        {3840, 2160, {8, 10, 2560, 2000, 640, 80}},
        {700, 1000, {2, 2, 640, 400, 30, 300}},  // narrow: as wide as allowed
        // Too small for 320 x 200: shrunk to the largest 4:3 area.
        {319, 500, {1, 1, 319, 239, 0, 130}},
        {266, 192, {1, 1, 256, 192, 5, 0}},
        {640, 190, {1, 1, 253, 189, 193, 0}},
        {3, 1, {1, 1, 0, 0, 1, 0}},  // not a pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::terminal::fit_pixels(c.width, c.height), c.fit)
            << c.width << "x" << c.height;
}

// The cells a kitty picture covers are whole multiples of it, so the terminal enlarges it by
// whole factors; the frame lies inside it and the terminal.
TEST(KittyLayout, CellsAreWholeMultiplesOfThePicture) {
    const TerminalGeometry terminals[] = {
        {160, 50, 10, 20},
        {200, 60, 7, 14},
        {80, 25, 9, 18},
        {80, 24, 8, 16},
        {237, 61, 7, 17},
        {120, 40, 11, 23},
        {40, 12, 10, 20},
        {20, 5, 9, 19},
        // Smaller than 320 x 200 pixels.
        {38, 12, 7, 16},
        {30, 20, 10, 20},
        {30, 10, 7, 14},
        {1, 1, 8, 16},
    };
    for (const TerminalGeometry& t : terminals) {
        SCOPED_TRACE(std::to_string(t.columns) + "x" + std::to_string(t.rows) + " of " +
                     std::to_string(t.cell_width) + "x" + std::to_string(t.cell_height));
        KittyLayout k = lay_out_kitty(t);
        EXPECT_EQ(k.columns * t.cell_width, k.width * k.fit.scale_x);
        EXPECT_EQ(k.rows * t.cell_height, k.height * k.fit.scale_y);
        EXPECT_LE(k.column + k.columns, t.columns);
        EXPECT_LE(k.row + k.rows, t.rows);
        if (t.columns * t.cell_width >= 320 && t.rows * t.cell_height >= 200) {
            EXPECT_LE(k.frame_x + 320, k.width);
            EXPECT_LE(k.frame_y + 200, k.height);
        }
        EXPECT_EQ(k.fit.left, k.column * t.cell_width + k.frame_x * k.fit.scale_x);
        EXPECT_EQ(k.fit.top, k.row * t.cell_height + k.frame_y * k.fit.scale_y);
    }
    EXPECT_EQ(lay_out_kitty({160, 50, 10, 20}).fit, (PixelFit{4, 5, 1280, 1000, 160, 0}));
}

// Smaller than 320 x 200 pixels, the picture covers the whole cells nearest the largest 4:3
// area and is sent at their size in pixels: never a sliver of one cell across or down.
TEST(KittyLayout, SmallTerminalsGetTheCellsOfTheFourByThreeArea) {
    struct Case {
        TerminalGeometry terminal;
        int column, row, columns, rows;
    };
    const Case cases[] = {
        {{38, 12, 7, 16}, 0, 0, 37, 12},   // Konsole: 266 x 192 pixels
        {{30, 20, 10, 20}, 0, 4, 30, 11},  // 300 x 400: 300 x 225 of it
        {{30, 10, 7, 14}, 1, 0, 27, 10},   // 210 x 140: 186 x 139 of it
        {{100, 3, 10, 20}, 46, 0, 8, 3},   // wide and low: 80 x 60 of it
        {{1, 1, 8, 16}, 0, 0, 1, 1},       // a single cell: all of it
    };
    for (const Case& c : cases) {
        const TerminalGeometry& t = c.terminal;
        SCOPED_TRACE(std::to_string(t.columns) + "x" + std::to_string(t.rows) + " of " +
                     std::to_string(t.cell_width) + "x" + std::to_string(t.cell_height));
        KittyLayout k = lay_out_kitty(t);
        EXPECT_TRUE(k.shrunk);
        EXPECT_EQ(std::vector<int>({k.column, k.row, k.columns, k.rows}),
                  std::vector<int>({c.column, c.row, c.columns, c.rows}));
        EXPECT_EQ(k.width, k.columns * t.cell_width);
        EXPECT_EQ(k.height, k.rows * t.cell_height);
        EXPECT_EQ(k.fit, (PixelFit{1, 1, k.width, k.height, k.column * t.cell_width,
                                   k.row * t.cell_height}));
    }
}

// In a small terminal the picture is the frame shrunk to the cells' pixels, brightest pixel
// first, so the terminal shows it as sent and a lone star is not lost.
TEST(KittyEncoder, ASmallTerminalShowsTheShrunkFrameExactly) {
    const TerminalGeometry t{38, 12, 7, 16};
    TerminalScreen screen(t.columns, t.rows, t.cell_width, t.cell_height);
    KittyEncoder encoder;
    encoder.place(t);
    const KittyLayout layout = lay_out_kitty(t);
    for (size_t i : {size_t(0), size_t(200), size_t(259)}) {
        const virtual_pc::Frame f = frame(intro_frames()[i]);
        std::string out;
        encoder.encode(f, out);
        ASSERT_TRUE(screen.feed(out)) << screen.error;
        EXPECT_EQ(compare(screen, f, layout.fit, false), "");
        EXPECT_EQ(screen.kitty_keys["s"], "259");
        EXPECT_EQ(screen.kitty_keys["v"], "192");
        EXPECT_EQ(screen.kitty_keys["c"], "37");
        EXPECT_EQ(screen.kitty_keys["r"], "12");
    }
}

// Sent through the terminal as a PNG of the frame's colours, or through shared memory, with only
// the object's name through the terminal.
TEST(KittyEncoder, EveryFrameShowsExactlyInPlaceOfTheLast) {
    const TerminalGeometry t{160, 50, 10, 20};
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "through shared memory" : "through the terminal");
        TerminalScreen screen(t.columns, t.rows, t.cell_width, t.cell_height);
        KittyEncoder encoder(shared);
        encoder.place(t);
        const KittyLayout layout = lay_out_kitty(t);
        const auto& frames = intro_frames();
        for (size_t i : {size_t(0), size_t(150), size_t(151), size_t(259)}) {
            std::string out;
            encoder.encode(frame(frames[i]), out);
            ASSERT_TRUE(screen.feed(out)) << screen.error;
            EXPECT_EQ(compare(screen, frame(frames[i]), layout.fit, false), "");
            // The same image and placement every time: each replaces the last.
            EXPECT_EQ(screen.kitty_keys["i"], "1");
            EXPECT_EQ(screen.kitty_keys["p"], "1");
            EXPECT_EQ(screen.kitty_keys["q"], "2");                    // no answers
            EXPECT_EQ(screen.kitty_keys["C"], "1");                    // the cursor stays
            EXPECT_EQ(screen.kitty_keys["f"], shared ? "24" : "100");  // shared: as it is
            EXPECT_EQ(screen.kitty_keys["o"], "");
            EXPECT_EQ(screen.kitty_keys["t"], shared ? "s" : "");
            // Compressed, a frame of stars and text is a few kilobytes; shared, a name.
            EXPECT_LT(out.size(), shared ? 200u : 12000u);
        }
    }
}

// A PNG's palette holds 256 colours: a frame that shows 256 colours none of which is black, in
// a black margin, goes in 24-bit colour instead; one colour fewer (black among them), as PNG.
TEST(KittyEncoder, AFrameOfMoreColoursThanAPaletteHoldsStillShowsExactly) {
    const TerminalGeometry t{200, 60, 7, 14};
    const KittyLayout layout = lay_out_kitty(t);
    ASSERT_TRUE(layout.width > 320 || layout.height > 200) << "no margin";
    std::vector<uint8_t> screen(virtual_pc::frame_pixels), dac(virtual_pc::frame_dac_bytes);
    for (int i = 0; i < 256; ++i) {  // 256 colours, none of them black
        dac[size_t(3 * i)] = uint8_t(1 + i % 63);
        dac[size_t(3 * i + 1)] = uint8_t(1 + i / 63);
        dac[size_t(3 * i + 2)] = 1;
    }
    for (int i = 0; i < virtual_pc::frame_pixels; ++i)
        screen[size_t(i)] = uint8_t(i % 320 + i / 320);
    virtual_pc::ScreenChanges changes;
    changes.mark_all();
    for (bool black_among_them : {false, true}) {
        SCOPED_TRACE(black_among_them ? "black among them" : "no black");
        if (black_among_them) dac[0] = dac[1] = dac[2] = 0;
        const virtual_pc::Frame f{1, screen.data(), dac.data(), changes};
        TerminalScreen shown(t.columns, t.rows, t.cell_width, t.cell_height);
        KittyEncoder encoder;
        encoder.place(t);
        std::string out;
        encoder.encode(f, out);
        ASSERT_TRUE(shown.feed(out)) << shown.error;
        EXPECT_EQ(compare(shown, f, layout.fit, false), "");
        EXPECT_EQ(shown.kitty_keys["f"], black_among_them ? "100" : "24");
        EXPECT_EQ(shown.kitty_keys["o"], black_among_them ? "" : "z");
    }
}

// As to a terminal that shows what a picture leaves out in its background (only black that
// stays black is left out), and to one that keeps it (only the pixels that changed are sent).
TEST(SixelEncoder, FramesShowExactlyAndOnlyChangedCellRowsAreSentAgain) {
    const TerminalGeometry t{160, 50, 10, 20};
    for (bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "the terminal keeps what is left out" : "left out is background");
        TerminalScreen screen(t.columns, t.rows, t.cell_width, t.cell_height);
        screen.keeps_left_out = keeps;
        SixelEncoder encoder({256, 0, 0}, {keeps, !keeps});
        encoder.place(t);
        const PixelFit& fit = encoder.fit();
        // Cell-aligned, clear of the last row, whole factors.
        EXPECT_EQ(fit.left % t.cell_width, 0);
        EXPECT_EQ(fit.top % t.cell_height, 0);
        EXPECT_LE(fit.top + fit.height, (t.rows - 1) * t.cell_height);
        EXPECT_EQ(fit, (PixelFit{3, 4, 960, 800, 320, 80}));

        const auto& frames = intro_frames();
        std::string out;
        encoder.encode(frame(frames[200]), out);
        ASSERT_TRUE(screen.feed(out)) << screen.error;
        EXPECT_EQ(compare(screen, frame(frames[200]), fit, true), "");
        size_t whole = out.size();
        for (size_t i = 201; i < 204; ++i) {
            out.clear();
            encoder.encode(frame(frames[i]), out);
            ASSERT_TRUE(screen.feed(out)) << screen.error;
            EXPECT_EQ(compare(screen, frame(frames[i]), fit, true), "");
        }

        // One pixel changed to a colour of its own: one cell row, not the whole picture.
        testing_pc::Shot changed = frames[203];
        ASSERT_EQ(changed.screen[150 * 320 + 17], 0);
        changed.screen[150 * 320 + 17] = 2;  // red, where it was black
        ASSERT_NE(expected_colour(frame(changed), 2), expected_colour(frame(changed), 0));
        out.clear();
        int before = screen.pictures;
        encoder.encode(frame(changed), out);
        ASSERT_TRUE(screen.feed(out)) << screen.error;
        EXPECT_EQ(compare(screen, frame(changed), fit, true), "");
        EXPECT_EQ(screen.pictures, before + 1);
        EXPECT_LT(out.size() * 10, whole);
    }
}

// Terminals of every size, their cells of every shape: the picture covers whole cells (black
// fills it out), enlarged by whole factors or, under 320 x 200 pixels, shrunk, and shows each
// frame exactly as it follows the last.
TEST(SixelEncoder, EveryTerminalGetsWholeCellsShowingTheFrame) {
    struct Case {
        TerminalGeometry terminal;
        SixelLimits limits;
        PixelFit fit;
        int picture_width, picture_height;
    };
    const Case cases[] = {
        {{80, 25, 9, 18}, {}, {2, 2, 640, 400, 36, 0}, 648, 414},  // filled out right and below
        {{237, 61, 7, 17}, {}, {4, 5, 1280, 1000, 189, 0}, 1281, 1003},
        {{150, 48, 8, 16}, {256, 1000, 1000}, {3, 3, 960, 600, 120, 64}, 960, 608},
        {{30, 10, 10, 20}, {}, {1, 1, 240, 180, 30, 0}, 240, 180},  // xterm 30x10: shrunk
        {{30, 10, 7, 14}, {}, {1, 1, 168, 126, 21, 0}, 168, 126},   // mlterm 30x10
        {{40, 12, 8, 17}, {}, {1, 1, 249, 186, 32, 0}, 256, 187},   // foot 40x12
    };
    for (const Case& c : cases) {
        const TerminalGeometry& t = c.terminal;
        SCOPED_TRACE(std::to_string(t.columns) + "x" + std::to_string(t.rows) + " of " +
                     std::to_string(t.cell_width) + "x" + std::to_string(t.cell_height));
        TerminalScreen screen(t.columns, t.rows, t.cell_width, t.cell_height);
        SixelEncoder encoder(c.limits);
        encoder.place(t);
        EXPECT_EQ(encoder.fit(), c.fit);
        EXPECT_EQ(encoder.picture_width(), c.picture_width);
        EXPECT_EQ(encoder.picture_height(), c.picture_height);
        EXPECT_EQ(c.picture_width % t.cell_width, 0);
        EXPECT_EQ(c.picture_height % t.cell_height, 0);
        EXPECT_LE(c.fit.left + c.picture_width, t.columns * t.cell_width);
        EXPECT_LE(c.fit.top + c.picture_height, (t.rows - 1) * t.cell_height);
        for (size_t i = 195; i < 215; ++i) {
            const virtual_pc::Frame f = frame(intro_frames()[i]);
            std::string out;
            encoder.encode(f, out);
            ASSERT_TRUE(screen.feed(out)) << screen.error << " in frame " << f.number;
            ASSERT_EQ(compare(screen, f, encoder.fit(), true), "");
        }
        // The same to a terminal that keeps what a picture leaves out, as xterm does.
        TerminalScreen keeping(t.columns, t.rows, t.cell_width, t.cell_height);
        keeping.keeps_left_out = true;
        SixelEncoder changes_only(c.limits, {true, false});
        changes_only.place(t);
        for (size_t i = 195; i < 260; ++i) {
            const virtual_pc::Frame f = frame(intro_frames()[i]);
            std::string out;
            changes_only.encode(f, out);
            ASSERT_TRUE(keeping.feed(out)) << keeping.error << " in frame " << f.number;
            ASSERT_EQ(compare(keeping, f, changes_only.fit(), true), "") << "frame " << f.number;
        }
    }
}

// With fewer colour registers than colours, the most used colours keep their own and the rest
// are drawn in the nearest.
TEST(SixelEncoder, FewRegistersAreShared) {
    const TerminalGeometry t{80, 25, 10, 20};
    TerminalScreen screen(t.columns, t.rows, t.cell_width, t.cell_height);
    SixelEncoder encoder({8, 0, 0});
    encoder.place(t);
    std::string out;
    const virtual_pc::Frame f = frame(intro_frames()[255]);
    encoder.encode(f, out);
    ASSERT_TRUE(screen.feed(out)) << screen.error;
    EXPECT_EQ(out.find("#8;"), std::string::npos) << "a ninth register";
    // Black stays black, and the text stays red.
    const PixelFit& fit = encoder.fit();
    int black = 0, red = 0;
    for (int y = 0; y < fit.height; ++y) {
        for (int x = 0; x < fit.width; ++x) {
            const ScreenPixel& p = screen.at(fit.left + x, fit.top + y);
            uint8_t index = f.screen[y / fit.scale_y * 320 + x / fit.scale_x];
            if (index == 0) black += p == ScreenPixel{};
            if (index == 2 || index == 3) red += p.r > 0 && p.g == 0 && p.b == 0;
        }
    }
    int black_pixels = 0, red_pixels = 0;
    for (int i = 0; i < 64000; ++i) {
        black_pixels += f.screen[i] == 0;
        red_pixels += f.screen[i] == 2 || f.screen[i] == 3;
    }
    EXPECT_EQ(black, black_pixels * fit.scale_x * fit.scale_y);
    EXPECT_EQ(red, red_pixels * fit.scale_x * fit.scale_y);
    EXPECT_GT(red_pixels, 0);
}

}  // namespace
