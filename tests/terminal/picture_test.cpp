// Fitting the picture into a terminal and shrinking it there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture.h"

namespace {

using host::terminal::fit_picture;
using host::terminal::PictureFit;
using host::terminal::Rgb;
using host::terminal::scale_frame;

TEST(FitPicture, LargestCentredFourByThreeInTheTerminal) {
    struct Case {
        int columns, rows;
        PictureFit fit;
    };
    const Case cases[] = {
        {80, 25, {66, 50, 7, 0}},      // as tall as the terminal
        {200, 60, {160, 120, 20, 0}},  // the text is drawn 160 pixels wide
        {40, 50, {40, 30, 0, 17}},     // narrow: as wide as the terminal, centred vertically
        {81, 24, {64, 48, 8, 0}},
        {1, 1, {}},  // nothing fits
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        PictureFit fit = fit_picture(c.columns, c.rows);
        EXPECT_EQ(fit, c.fit) << c.columns << "x" << c.rows;
        if (fit.width > 0) {
            EXPECT_LE(fit.left + fit.width, c.columns);
            EXPECT_LE(fit.top + fit.cell_rows(), c.rows);
            EXPECT_EQ(fit.height % 2, 0);
            EXPECT_NEAR(double(fit.width) / fit.height, 4.0 / 3.0, 0.05);
        }
    }
}

struct TestFrame {
    std::vector<uint8_t> screen = std::vector<uint8_t>(virtual_pc::frame_pixels, 0);
    std::vector<uint8_t> dac = std::vector<uint8_t>(virtual_pc::frame_dac_bytes, 0);
    void set_colour(size_t index, uint8_t r, uint8_t g, uint8_t b) {
        dac[3 * index] = r;
        dac[3 * index + 1] = g;
        dac[3 * index + 2] = b;
    }
    virtual_pc::ScreenChanges changes;  // all of it, as for a first frame
    virtual_pc::Frame frame() const { return {1, screen.data(), dac.data(), changes}; }
};

// A lone star anywhere on the screen shows as a pixel of its own colour after any shrink, even
// beside a dimmer colour that covers more of the area.
TEST(ScaleFrame, AStarPixelSurvivesEveryShrink) {
    TestFrame t;
    t.set_colour(1, 10, 10, 10);  // dim, everywhere
    t.set_colour(7, 40, 40, 40);  // the star
    std::fill(t.screen.begin(), t.screen.end(), uint8_t{1});
    const Rgb dim{40, 40, 40}, star{162, 162, 162};
    const int sizes[][2] = {{80, 25}, {200, 60}, {33, 12}, {4, 2}};
    const int positions[][2] = {{0, 0}, {319, 199}, {161, 77}, {5, 101}, {318, 1}};
    for (auto [columns, rows] : sizes) {
        PictureFit fit = fit_picture(columns, rows);
        for (auto [x, y] : positions) {
            t.screen[static_cast<size_t>(y * 320 + x)] = 7;
            std::vector<Rgb> pixels;
            scale_frame(t.frame(), fit, pixels);
            ASSERT_EQ(pixels.size(), size_t(fit.width * fit.height));
            int stars = 0;
            for (const Rgb& p : pixels) {
                stars += p == star;
                EXPECT_TRUE(p == star || p == dim);
            }
            EXPECT_EQ(stars, 1) << columns << "x" << rows << " star at " << x << "," << y;
            t.screen[static_cast<size_t>(y * 320 + x)] = 1;
        }
    }
}

// Brightness is the colour as seen, not the palette index: a high index of dark blue loses to
// a low index of bright green.
TEST(ScaleFrame, BrightnessIsJudgedOnTheColourNotTheIndex) {
    TestFrame t;
    t.set_colour(2, 0, 40, 0);
    t.set_colour(200, 0, 0, 63);
    for (size_t i = 0; i < t.screen.size(); ++i)
        t.screen[i] = (i % 2) ? 2 : 200;
    std::vector<Rgb> pixels;
    scale_frame(t.frame(), fit_picture(80, 25), pixels);
    for (const Rgb& p : pixels)
        EXPECT_EQ(p, (Rgb{0, 162, 0}));
}

// Larger than the frame: every pixel is the source pixel beneath it.
TEST(ScaleFrame, EnlargesByRepeatingPixels) {
    TestFrame t;
    t.set_colour(3, 63, 0, 0);
    t.screen[0] = 3;
    t.screen[199 * 320 + 319] = 3;
    PictureFit fit{640, 400, 0, 0};
    std::vector<Rgb> pixels;
    scale_frame(t.frame(), fit, pixels);
    const Rgb red{255, 0, 0}, black{0, 0, 0};
    EXPECT_EQ(pixels[0], red);
    EXPECT_EQ(pixels[641], red);
    EXPECT_EQ(pixels[2], black);
    EXPECT_EQ(pixels.back(), red);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), red), 8);
}

// Scaling anew only the pixels that the changes reach leaves what scaling the whole frame
// leaves, shrinking and enlarging.
TEST(ScaleFrame, OnlyThePixelsTheChangesReachNeedScalingAgain) {
    TestFrame before;
    for (int i = 0; i < 8; ++i)
        before.set_colour(size_t(i), uint8_t(i * 9), uint8_t(63 - i * 7), uint8_t(i * 4));
    for (size_t i = 0; i < before.screen.size(); ++i)
        before.screen[i] = uint8_t(i * 2654435761u >> 29);
    struct Case {
        const char* what;
        std::vector<int> pixels;  // offsets that change
    };
    std::vector<int> corners{0, 319, 320, 63680, 63999}, scattered, band;
    for (int i = 0; i < 300; ++i)
        scattered.push_back((i * 7919 + i * i * 31) % 64000);
    for (int at = 320 * 90; at < 320 * 99; ++at)
        band.push_back(at);
    const Case cases[] = {{"nothing", {}},
                          {"the corners", corners},
                          {"scattered pixels", scattered},
                          {"the text band", band}};
    const PictureFit fits[] = {fit_picture(80, 25), fit_picture(200, 60), fit_picture(33, 12),
                               fit_picture(500, 200)};
    for (const PictureFit& fit : fits) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(fit.width) + "x" +
                         std::to_string(fit.height));
            TestFrame after = before;
            virtual_pc::ScreenChanges changes;
            changes.clear();
            for (int at : c.pixels) {
                after.screen[size_t(at)] = uint8_t((after.screen[size_t(at)] + 3) % 8);
                changes.mark(uint16_t(at));
            }
            std::vector<Rgb> anew, changed;
            scale_frame(after.frame(), fit, anew);
            scale_frame(before.frame(), fit, changed);
            std::vector<uint8_t> flags;
            host::terminal::flag_changed_pixels(changes, fit, flags);
            scale_frame(after.frame(), fit, changed, nullptr, &flags);
            EXPECT_TRUE(changed == anew);
            if (c.pixels.empty()) {
                EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), 0);
            }
        }
    }
}

}  // namespace
