// What the painter writes, played into a small model of a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "block_encoder.h"
#include "cell_painter.h"
#include "colour_256.h"
#include "model_terminal.h"
#include "test_machine.h"

namespace {

using host::terminal::BlockEncoder;
using host::terminal::CellPainter;
using host::terminal::ColourCodes;
using host::terminal::Glyphs;
using host::terminal::PictureFit;
using host::terminal::Rgb;
using host::terminal::scale_frame;
using testing_pc::ModelTerminal;

// The terminal shows `pixels` where `fit` puts them.
void expect_shows(const ModelTerminal& term, const PictureFit& fit,
                  const std::vector<Rgb>& pixels) {
    for (int r = 0; r < fit.cell_rows(); ++r) {
        for (int c = 0; c < fit.width; ++c) {
            ModelTerminal::Cell want{pixels[size_t(2 * r * fit.width + c)],
                                     pixels[size_t((2 * r + 1) * fit.width + c)]};
            ASSERT_EQ(term.at(fit.top + r, fit.left + c), want) << "cell " << r << "," << c;
        }
    }
}

std::vector<Rgb> random_picture(std::mt19937& random, const PictureFit& fit) {
    const Rgb colours[] = {{0, 0, 0}, {255, 255, 255}, {170, 0, 0}, {65, 0, 0}, {32, 32, 32}};
    std::vector<Rgb> pixels(size_t(fit.width * fit.height));
    for (Rgb& p : pixels)
        p = random() % 3 ? colours[0] : colours[random() % 5];
    return pixels;
}

// A painter and the model terminal it paints into.
struct Painting {
    PictureFit fit;
    ModelTerminal term;
    CellPainter painter;
    Painting(const PictureFit& f, int columns, int rows) : fit(f), term(columns, rows) {
        painter.place(fit);
    }
    // Paints the picture, plays what was written into the terminal and checks that it shows
    // the picture; returns what was written.
    std::string paint(const std::vector<Rgb>& pixels,
                      const std::vector<uint8_t>* changed = nullptr) {
        std::string out;
        painter.paint(pixels, out, changed);
        term.glyphs = term.deletes = 0;
        term.play(out);
        expect_shows(term, fit, pixels);
        return out;
    }
};

TEST(CellPainter, FirstPaintDrawsEveryCellThenOnlyChangedCells) {
    Painting p({66, 50, 7, 0}, 80, 25);
    std::mt19937 random(7);
    std::vector<Rgb> pixels = random_picture(random, p.fit);
    p.paint(pixels);
    EXPECT_GE(p.term.glyphs, 66 * 25);  // a cell may be written again where that is shorter

    // The same picture again writes nothing at all.
    EXPECT_EQ(p.paint(pixels), "");

    // One pixel changed: one cell written.
    pixels[size_t(17 * 66 + 40)] = Rgb{200, 200, 200};
    p.paint(pixels);
    EXPECT_EQ(p.term.glyphs, 1);

    // Many pictures in a row: the terminal always shows the newest.
    for (int i = 0; i < 50; ++i) {
        std::vector<Rgb> next = random_picture(random, p.fit);
        for (size_t k = 0; k < pixels.size(); ++k)
            if (random() % 4 == 0) pixels[k] = next[k];
        p.paint(pixels);
    }
}

// The picture against the terminal's right edge, where the cursor does not move on.
TEST(CellPainter, PictureReachingTheLastColumn) {
    Painting p({40, 30, 0, 17}, 40, 50);
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i)
        p.paint(random_picture(random, p.fit));
}

TEST(CellPainter, NewPlaceRedrawsEverything) {
    Painting p({66, 50, 7, 0}, 80, 25);
    p.paint(std::vector<Rgb>(size_t(66 * 50), Rgb{}));

    // The terminal grew, holding whatever it held.
    p.fit = {160, 120, 20, 0};
    p.term = ModelTerminal(200, 60);
    p.term.cells.assign(p.term.cells.size(), {{9, 9, 9}, {9, 9, 9}});
    p.painter.place(p.fit);
    std::mt19937 random(5);
    p.paint(random_picture(random, p.fit));
    EXPECT_EQ(p.term.at(0, 0), (ModelTerminal::Cell{}));  // the margin cleared to black
}

// The scrolling text: rows whose picture moved left as a whole are shifted, not written again.
TEST(CellPainter, RowsMovedLeftAreShifted) {
    Painting p({160, 120, 20, 0}, 200, 60);
    std::mt19937 random(11);
    std::vector<Rgb> pixels = random_picture(random, p.fit);
    p.paint(pixels);
    for (int shift : {1, 2, 3}) {
        // Three cell rows move left and new pixels come in; the rest stays as it was.
        std::vector<Rgb> incoming = random_picture(random, p.fit);
        for (int y = 54; y < 60; ++y) {
            Rgb* row = pixels.data() + y * p.fit.width;
            std::copy(row + shift, row + p.fit.width, row);
            std::copy_n(incoming.data() + y * p.fit.width, shift, row + p.fit.width - shift);
        }
        p.paint(pixels);
        EXPECT_EQ(p.term.deletes, 3) << shift;
        EXPECT_LE(p.term.glyphs, 3 * (shift + 3)) << shift;      // what came in, and a little more
        EXPECT_EQ(p.term.at(28, 199), (ModelTerminal::Cell{}));  // the margin stays black
    }
}

// Told which pixels may have changed (those that did, and some that did not), the painter
// writes just what it writes when it compares every cell, the scrolling rows included.
TEST(CellPainter, ToldWhatChangedItWritesWhatComparingEverythingWrites) {
    Painting told({160, 120, 20, 0}, 200, 60), comparing({160, 120, 20, 0}, 200, 60);
    std::mt19937 random(13);
    std::vector<Rgb> pixels = random_picture(random, told.fit);
    std::vector<uint8_t> all(pixels.size(), 1);
    EXPECT_EQ(told.paint(pixels, &all), comparing.paint(pixels));
    for (int i = 0; i < 30; ++i) {
        std::vector<Rgb> next = pixels;
        std::vector<Rgb> incoming = random_picture(random, told.fit);
        for (int y = 54; y < 60; ++y) {  // rows moved left by a cell
            Rgb* row = next.data() + y * told.fit.width;
            std::copy(row + 1, row + told.fit.width, row);
            row[told.fit.width - 1] = incoming[size_t(y * told.fit.width)];
        }
        for (int k = 0; k < 40; ++k)  // stars
            next[random() % next.size()] = incoming[random() % next.size()];
        std::vector<uint8_t> changed(pixels.size(), 0);
        for (size_t k = 0; k < pixels.size(); ++k)
            changed[k] = next[k] != pixels[k] || random() % 50 == 0;
        SCOPED_TRACE(i);
        EXPECT_EQ(told.paint(next, &changed), comparing.paint(next));
        pixels = next;
    }
}

// A row moves left and what comes in at the right edge is like what was there before: the
// terminal has blanks there now, and they are drawn over.
TEST(CellPainter, CellsLikeThoseThatLeftAreDrawnWhereTheyComeIn) {
    const Rgb red{170, 0, 0}, grey{32, 32, 32};
    struct Case {
        int shift;
        Rgb top, bottom;
    };
    const Case cases[] = {{1, red, red}, {2, red, {}}, {3, grey, red}, {1, {}, grey}};
    for (const Case& c : cases) {
        SCOPED_TRACE("shift " + std::to_string(c.shift));
        Painting p({40, 30, 0, 0}, 40, 15);
        // Cell row 5: a sparse pattern, then the same cell to the right edge.
        std::vector<Rgb> pixels(size_t(40 * 30), Rgb{});
        auto draw = [&](int offset) {
            for (int x = 0; x < 40; ++x) {
                bool lit = x + offset >= 30 || (x + offset) % 5 == 0;
                pixels[size_t(10 * 40 + x)] = lit ? c.top : Rgb{};
                pixels[size_t(11 * 40 + x)] = lit ? c.bottom : Rgb{};
            }
        };
        draw(0);
        p.paint(pixels);
        draw(c.shift);
        p.paint(pixels);
        EXPECT_EQ(p.term.deletes, 1);
    }
}

// The intro's own frames, each painted at 160 x 120 over the last, as the terminal display
// does: the text scrolls in, is shifted along the rows, and fades; every frame shows exactly.
TEST(CellPainter, TheIntrosFramesShowExactlyOneAfterAnother) {
    Painting p({160, 120, 20, 0}, 200, 60);
    testing_pc::TestMachine machine;
    machine.display.record = false;
    machine.pc->schedule_key(700, 0x01);
    machine.pc->schedule_key(702, 0x81);
    std::vector<Rgb> pixels;
    int frames = 0, deletes = 0;
    machine.display.on_frame = [&](const virtual_pc::Frame& f) {
        if (testing::Test::HasFailure()) return;
        scale_frame(f, p.fit, pixels);
        SCOPED_TRACE("frame " + std::to_string(f.number));
        p.paint(pixels);
        ++frames;
        deletes += p.term.deletes;
    };
    machine.run_intro();
    EXPECT_GT(frames, 700);
    EXPECT_GT(deletes, 1000);  // the text was shifted, not written again
}

// Where the text is not UTF-8: only ASCII goes out, a cell is a space or a '#' in the colour of
// the brightest pixel it covers, in terminals of every size, frame after frame.
TEST(AsciiPicture, EachCellIsItsBrightestPixelInPlainAscii) {
    struct Case {
        int columns, rows;
        ColourCodes codes;
    };
    const Case cases[] = {
        {80, 25, ColourCodes::rgb},
        {200, 60, ColourCodes::rgb},
        {40, 50, ColourCodes::rgb},
        {33, 12, ColourCodes::rgb},
        {3, 1, ColourCodes::rgb},
        {81, 24, ColourCodes::palette_256},
        {160, 30, ColourCodes::palette_256},
    };
    // Every seventh of the intro's first 500 frames: stars, then the text coming in.
    std::vector<testing_pc::Shot> frames;
    {
        testing_pc::TestMachine machine;
        machine.display.keep_screens = true;
        machine.pc->stop_after(500);
        machine.run_intro();
        for (size_t i = 6; i < machine.display.shots.size(); i += 7)
            frames.push_back(std::move(machine.display.shots[i]));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                     (c.codes == ColourCodes::rgb ? " in 24-bit colour" : " in 256 colours"));
        const PictureFit fit = host::terminal::fit_picture(c.columns, c.rows);
        PictureFit cells = fit;
        cells.height = fit.cell_rows();
        BlockEncoder encoder(c.codes, Glyphs::ascii);
        encoder.place({c.columns, c.rows, 0, 0});
        ModelTerminal term(c.columns, c.rows);
        std::array<Rgb, 256> palette{};
        std::vector<Rgb> want;
        int lit = 0;
        for (const testing_pc::Shot& shot : frames) {
            const virtual_pc::ScreenChanges all;  // each shot drawn whole, as a first frame
            const virtual_pc::Frame f{shot.number, shot.screen.data(), shot.dac.data(), all};
            std::string out;
            encoder.encode(f, out);
            ASSERT_TRUE(std::all_of(out.begin(), out.end(),
                                    [](char b) { return static_cast<unsigned char>(b) < 0x80; }));
            term.play(out);
            for (int i = 0; i < 256; ++i) {
                Rgb rgb = host::terminal::dac_colour(f, i);
                palette[size_t(i)] =
                    c.codes == ColourCodes::rgb
                        ? rgb
                        : host::terminal::colour_of_256(host::terminal::nearest_256(rgb));
            }
            scale_frame(f, cells, want, &palette);
            for (int r = 0; r < cells.height; ++r) {
                for (int x = 0; x < cells.width; ++x) {
                    Rgb w = want[size_t(r * cells.width + x)];
                    ASSERT_EQ(term.at(fit.top + r, fit.left + x), (ModelTerminal::Cell{w, w}))
                        << "cell " << r << "," << x << " of frame " << f.number;
                    lit += !(w == Rgb{});
                }
            }
        }
        EXPECT_GT(lit, 0);
    }
}

// The intro's frames, stars, text and fade, encoded as half blocks or ASCII: told what each
// frame changed, the encoder writes just what it writes when it scales and compares the whole
// picture.
TEST(BlockEncoder, ToldEachFramesChangesItWritesWhatTheWholeFrameGives) {
    using host::terminal::BlockEncoder;
    using host::terminal::ColourCodes;
    using host::terminal::Glyphs;
    struct Case {
        ColourCodes codes;
        Glyphs glyphs;
        int columns, rows;
    };
    const Case cases[] = {{ColourCodes::rgb, Glyphs::blocks, 200, 60},
                          {ColourCodes::rgb, Glyphs::blocks, 80, 25},
                          {ColourCodes::palette_256, Glyphs::blocks, 200, 60},
                          {ColourCodes::rgb, Glyphs::ascii, 120, 40}};
    struct Pair {
        BlockEncoder told, whole;
    };
    std::vector<std::unique_ptr<Pair>> pairs;
    for (const Case& c : cases) {
        pairs.push_back(std::make_unique<Pair>(
            Pair{BlockEncoder(c.codes, c.glyphs), BlockEncoder(c.codes, c.glyphs)}));
        pairs.back()->told.place({c.columns, c.rows, 0, 0});
        pairs.back()->whole.place({c.columns, c.rows, 0, 0});
    }
    testing_pc::TestMachine machine;
    machine.display.record = false;
    machine.pc->schedule_key(300, 0x01);
    int frames = 0;
    machine.display.on_frame = [&](const virtual_pc::Frame& f) {
        if (testing::Test::HasFailure()) return;
        const virtual_pc::ScreenChanges all;
        const virtual_pc::Frame without{f.number, f.screen, f.dac, all};
        for (size_t i = 0; i < pairs.size(); ++i) {
            std::string told, whole;
            pairs[i]->told.encode(f, told);
            pairs[i]->whole.encode(without, whole);
            ASSERT_EQ(told, whole) << "case " << i << ", frame " << f.number;
        }
        ++frames;
    };
    ASSERT_TRUE(machine.run_intro().terminated);
    EXPECT_EQ(frames, 300 + 64);
}

}  // namespace
