// How every desktop window draws a frame: the 4:3 picture area, the scaler, the areas of the
// picture that changed, the drawer that brings a screen up to date, the first window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "changed_areas.h"
#include "frame_drawer.h"
#include "picture_scaler.h"
#include "window_size.h"

namespace {

using host::desktop::Area;

TEST(PictureArea, IsTheLargest4To3AreaCentredOnTheScreen) {
    struct Case {
        int width, height;
        Area area;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {800, 480, {80, 0, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1024, {0, 32, 1280, 960}},
        {1600, 1200, {0, 0, 1600, 1200}},
        {960, 720, {0, 0, 960, 720}},
        {1000, 1000, {0, 125, 1000, 750}},
        {3, 2, {0, 0, 2, 2}},
        {1, 1, {0, 0, 1, 0}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Area a = host::desktop::picture_area(c.width, c.height);
        EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}),
                  std::vector<int>({c.area.x, c.area.y, c.area.width, c.area.height}))
            << c.width << "x" << c.height;
    }
}

// The lengths of the runs of equal values among `count` values `step` apart.
std::vector<int> runs(const uint32_t* values, int count, int step) {
    std::vector<int> lengths;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || values[i * step] != values[(i - 1) * step]) lengths.push_back(0);
        ++lengths.back();
    }
    return lengths;
}

// On a checkerboard every source pixel is a block of its own: each row and each column must
// show, in order, as thick as its neighbours or one line more, never blended.
TEST(PictureScaler, ShowsEveryRowAndColumnEvenlyAndCrisply) {
    std::vector<uint8_t> screen(320 * 200);
    for (size_t i = 0; i < screen.size(); ++i)
        screen[i] = static_cast<uint8_t>((i / 320 + i % 320) % 2 ? 7 : 200);
    uint32_t palette[256] = {};
    palette[7] = 0x00FFFFFF;
    palette[200] = 0x00AA0000;
    for (auto [w, h] : {std::pair{640, 480}, {1440, 1080}, {960, 720}, {1280, 960}, {333, 250}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        host::desktop::PictureScaler scaler;
        scaler.set_size(w, h);
        const int pitch = w + 3;  // rows of the area need not be adjacent
        std::vector<uint32_t> out(static_cast<size_t>(pitch * h), 0xDEAD);
        scaler.draw(screen.data(), palette, reinterpret_cast<uint8_t*>(out.data()), pitch * 4);

        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(out[static_cast<size_t>(y * pitch + w)], 0xDEADu) << "drawn past the area";
        }
        for (auto [lengths, size, cells] :
             {std::tuple{runs(out.data(), w, 1), w, 320}, {runs(out.data(), h, pitch), h, 200}}) {
            ASSERT_EQ(static_cast<int>(lengths.size()), cells);
            auto [thin, thick] = std::minmax_element(lengths.begin(), lengths.end());
            EXPECT_EQ(*thin, size / cells);
            EXPECT_LE(*thick - *thin, 1);
        }
        EXPECT_EQ(out[0], palette[200]);  // pixel (0, 0) at the top left
        EXPECT_EQ(out[static_cast<size_t>((h - 1) * pitch + w - 1)], palette[200]);  // (319, 199)
        EXPECT_EQ(out[static_cast<size_t>((h - 1) * pitch)], palette[7]);            // (0, 199)
    }
}

// Drawing only the changed areas onto the picture before must leave what a full drawing of the
// new picture leaves, and send no more than the areas' own pixels.
TEST(ChangedAreas, DrawnOverThePictureBeforeTheyGiveTheNewPicture) {
    std::vector<uint8_t> before(320 * 200);
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x010203u;

    struct Case {
        const char* what;
        std::vector<int> pixels;  // offsets that change
        size_t most;              // rectangles allowed
    };
    std::vector<int> stars, band, everywhere;
    for (int i = 0; i < 500; ++i)  // scattered over the picture, as the stars are
        stars.push_back((i * 7919 + i * i * 31) % 64000);
    for (int r = 90; r < 99; ++r)
        for (int c = 0; c < 320; ++c)
            band.push_back(320 * r + c);
    for (int i = 0; i < 64000; i += 3)
        everywhere.push_back(i);
    const Case cases[] = {
        {"a word's edges, the corners", {0, 7, 8, 9, 315, 319, 320 * 100 + 160, 63680, 63999}, 32},
        {"stars", stars, 32},
        {"stars, one rectangle", stars, 1},
        {"the text band and stars",
         [&] {
             auto both = band;
             both.insert(both.end(), stars.begin(), stars.end());
             return both;
         }(),
         32},
        {"everywhere", everywhere, 8},
    };
    for (auto [w, h] : {std::pair{1440, 1080}, {333, 250}}) {
        host::desktop::PictureScaler scaler;
        scaler.set_size(w, h);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(w) + "x" +
                         std::to_string(h));
            auto after = before;
            for (int at : c.pixels)
                after[static_cast<size_t>(at)] ^= 0x5A;
            std::vector<uint32_t> anew(static_cast<size_t>(w * h));
            virtual_pc::ScreenChanges written;
            written.clear();
            for (int at : c.pixels)
                written.mark(static_cast<uint16_t>(at));
            scaler.draw(after.data(), palette, reinterpret_cast<uint8_t*>(anew.data()), w * 4);
            std::vector<uint32_t> changed(anew.size());
            auto* changed_pixels = reinterpret_cast<uint8_t*>(changed.data());
            scaler.draw(before.data(), palette, changed_pixels, w * 4);
            host::desktop::ChangedAreas finder;
            const auto& areas = finder.of(written, c.most);
            EXPECT_LE(areas.size(), c.most);
            for (const Area& a : areas) {
                EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.width > 0 && a.height > 0 &&
                            a.x + a.width <= 320 && a.y + a.height <= 200);
                scaler.draw(after.data(), palette, changed_pixels, w * 4, a);
            }
            EXPECT_TRUE(changed == anew);
        }
    }
}

// Each star's old and new spot and the text band: a few rectangles, far fewer pixels than the
// rows from the first change to the last.
TEST(ChangedAreas, CoverLittleMoreThanWhatChanged) {
    virtual_pc::ScreenChanges written;
    written.clear();
    for (int r = 90; r < 99; ++r)
        for (int c = 0; c < 320; c += 2)
            written.mark(static_cast<uint16_t>(320 * r + c));
    for (int i = 0; i < 250; ++i) {  // a star moved one pixel outward
        int row = (i * 37) % 200, column = (i * 101) % 319;
        if (row >= 88 && row <= 100) continue;
        written.mark(static_cast<uint16_t>(320 * row + column));
        written.mark(static_cast<uint16_t>(320 * row + column + 1));
    }
    host::desktop::ChangedAreas finder;
    const auto& areas = finder.of(written, 256);
    EXPECT_LE(areas.size(), 256u);
    int covered = 0;
    for (const Area& a : areas)
        covered += a.width * a.height;
    EXPECT_LT(covered, 64000 / 4) << "the rectangles cover most of the picture";
    EXPECT_GE(covered, 320 * 9);

    // Nothing, two pixels apart in one rectangle, everything.
    written.clear();
    EXPECT_TRUE(finder.of(written, 256).empty());
    written.mark(320 * 100 + 5);
    written.mark(320 * 120 + 300);
    const auto& noted = finder.of(written, 1);
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(std::vector<int>({noted[0].x, noted[0].y, noted[0].width, noted[0].height}),
              std::vector<int>({5, 100, 296, 21}));
    written.mark_all();
    const auto& all = finder.of(written, 256);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(std::vector<int>({all[0].x, all[0].y, all[0].width, all[0].height}),
              std::vector<int>({0, 0, 320, 200}));
}

// A screen brought up to date frame after frame through the drawer, as every window that keeps
// its picture is: after each frame it shows exactly that frame in its 4:3 area and black around
// it, and the rectangles returned cover every screen pixel that changed and lie in the area;
// new colours, a screen that lost its picture and a frame shown again are among the frames.
TEST(FrameDrawer, KeepsTheScreenExactlyTheFrameAndReturnsWhatChangedOnIt) {
    using host::desktop::FrameDrawer;
    std::vector<uint8_t> screen(virtual_pc::frame_pixels, 0), dac(virtual_pc::frame_dac_bytes, 0);
    for (size_t i = 0; i < dac.size(); ++i)
        dac[i] = static_cast<uint8_t>((i * 7) & 63);
    for (auto [w, h, layout] : {std::tuple{410, 300, host::desktop::PixelLayout{}},
                                {640, 480, host::desktop::PixelLayout{0, 8, 16, 0xFF000000}},
                                {333, 100, host::desktop::PixelLayout{}}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        FrameDrawer drawer(16);
        drawer.lay_out(w, h, layout);
        const Area area = drawer.area();
        std::vector<uint32_t> pixels(static_cast<size_t>(w * h), 0);  // black, as laid out
        std::vector<uint32_t> shown = pixels;
        std::mt19937 random(5);
        virtual_pc::ScreenChanges changes;  // all of it for the first frame
        for (uint32_t n = 1; n <= 40; ++n) {
            SCOPED_TRACE("frame " + std::to_string(n));
            if (n % 11 == 0) {  // new colours
                for (auto& v : dac)
                    v = static_cast<uint8_t>((v + 3) & 63);
                changes.mark_all();
            } else if (n % 6 != 0) {  // the same picture again at every sixth
                for (int k = 0; k < 60; ++k) {
                    auto at = static_cast<uint16_t>(random() % virtual_pc::frame_pixels);
                    screen[at] = static_cast<uint8_t>(random());
                    changes.mark(at);
                }
            }
            if (n % 17 == 0) {  // the screen lost its picture
                std::fill(pixels.begin(), pixels.end(), 0x00ABCDEFu);
                drawer.forget();
            }
            const std::vector<uint32_t> before = pixels;  // outside the area, left as it is
            host::desktop::DrawTimes times;
            host::desktop::Stopwatch watch(false);
            auto* corner = reinterpret_cast<uint8_t*>(pixels.data() + area.y * w + area.x);
            const auto drawn = drawer.draw(virtual_pc::Frame{n, screen.data(), dac.data(), changes},
                                           corner, w * 4, times, watch);
            changes.clear();
            EXPECT_LE(drawn.size(), 16u);
            EXPECT_EQ(times.rectangles, drawn.size());
            // The frame scaled whole, in its own layout, black around it.
            std::vector<uint32_t> expected(pixels.size(), 0);
            host::desktop::PictureScaler whole;
            whole.set_size(area.width, area.height);
            host::desktop::PixelPalette colours;
            colours.update(dac.data(), layout);
            whole.draw(screen.data(), colours.values(),
                       reinterpret_cast<uint8_t*>(expected.data() + area.y * w + area.x), w * 4);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    size_t i = static_cast<size_t>(y * w + x);
                    bool in_area = x >= area.x && y >= area.y && x < area.x + area.width &&
                                   y < area.y + area.height;
                    if (!in_area) {
                        ASSERT_EQ(pixels[i], before[i]) << "drawn outside, at " << x << "," << y;
                        continue;
                    }
                    ASSERT_EQ(pixels[i], expected[i]) << "pixel " << x << "," << y;
                    if (shown[i] != pixels[i]) {
                        ASSERT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                                [&](const Area& a) {
                                                    return x >= a.x && y >= a.y &&
                                                           x < a.x + a.width && y < a.y + a.height;
                                                }))
                            << "changed pixel " << x << "," << y << " not returned";
                    }
                }
            }
            for (const Area& a : drawn) {
                EXPECT_TRUE(a.x >= area.x && a.y >= area.y && a.width > 0 && a.height > 0 &&
                            a.x + a.width <= area.x + area.width &&
                            a.y + a.height <= area.y + area.height);
            }
            shown = pixels;
        }
    }
}

// Out of full screen a window opens at 960x720 where the screen leaves room for it and its
// frame, 4:3, never under 150 lines; more pixels on a desktop scaled up.
TEST(FirstWindowSize, Is960x720WhereThereIsRoomFor4To3WithAFrame) {
    struct Case {
        int width, height, dpi;
        host::desktop::WindowSize window;
    } cases[] = {
        {1920, 1080, 96, {960, 720}},    {640, 480, 96, {512, 384}},
        {1366, 768, 96, {896, 672}},     {800, 1280, 96, {704, 528}},  // upright
        {200, 150, 96, {200, 150}},                                    // never smaller
        {0, 0, 96, {960, 720}},          {1920, 0, 96, {960, 720}},    // not known
        {3840, 2160, 192, {1920, 1440}}, {2560, 1400, 144, {1440, 1080}},
        {1920, 1040, 144, {1194, 896}},  // 150 %: the frame's room scaled too
    };
    for (const Case& c : cases) {
        auto got = host::desktop::first_window_size(c.width, c.height, c.dpi);
        EXPECT_EQ(std::vector<int>({got.width, got.height}),
                  std::vector<int>({c.window.width, c.window.height}))
            << c.width << "x" << c.height << " at " << c.dpi << " dpi";
    }
}

}  // namespace
