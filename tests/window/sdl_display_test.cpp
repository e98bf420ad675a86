// The pieces of the SDL display: host keys to PC scan codes, the 4:3 picture area, the scaler
// (ours and the X server's), the areas of the picture that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <SDL_keyboard.h>

#include "changed_areas.h"
#include "picture_scaler.h"
#include "render_sampling.h"
#include "sdl_keys.h"

namespace {

using host::desktop::Area;

std::vector<uint8_t> bytes_for(SDL_Scancode key, bool pressed) {
    uint8_t out[host::desktop::max_scan_bytes];
    int n = host::desktop::set1_bytes(host::sdl::pc_key(key), pressed, out);
    return {out, out + n};
}

TEST(ScanCodes, KeysSendSet1MakeOnPressAndMakeOr80hOnRelease) {
    struct Case {
        SDL_Scancode key;
        std::vector<uint8_t> press, release;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
        {SDL_SCANCODE_1, {0x02}, {0x82}},
        {SDL_SCANCODE_0, {0x0B}, {0x8B}},
        {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
        {SDL_SCANCODE_F10, {0x44}, {0xC4}},
        {SDL_SCANCODE_F12, {0x58}, {0xD8}},
        {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
        // Extended keys come after E0h, as a PC keyboard sends them.
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
        // Keys a PC keyboard does not have send nothing.
        {SDL_SCANCODE_F13, {}, {}},
        {SDL_SCANCODE_UNKNOWN, {}, {}},
        {SDL_SCANCODE_AUDIOPLAY, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        EXPECT_EQ(bytes_for(c.key, true), c.press);
        EXPECT_EQ(bytes_for(c.key, false), c.release);
    }
}

TEST(ScanCodes, NoTwoKeysShareAMakeCode) {
    // Keyed by the bytes as a string: on a map keyed by byte vectors GCC 12 warns falsely in
    // optimised builds (-Wstringop-overread in the vectors' comparison).
    std::map<std::string, SDL_Scancode> seen;
    for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
        auto key = static_cast<SDL_Scancode>(k);
        auto press = bytes_for(key, true);
        if (press.empty() || key == SDL_SCANCODE_NONUSHASH) continue;  // one key, two names
        auto [at, fresh] = seen.emplace(std::string(press.begin(), press.end()), key);
        EXPECT_TRUE(fresh) << SDL_GetScancodeName(key) << " and "
                           << SDL_GetScancodeName(at->second);
    }
    EXPECT_GT(seen.size(), 100u);
}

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

// The X server's nearest filter, through each band's transform, takes for every output pixel
// the source pixel that our own scaler shows there, and would still with its sample moved by
// half the margin kept from the pixels' edges (a GPU's rounding). The usual screens take one
// band each way; every size up to 2048 pixels can be sampled so in at most 16 bands (beyond,
// where the source pixels' edges lie too close to the centres of some output pixels, the
// intro scales the picture itself).
TEST(RenderSampling, TheServerShowsEveryOutputPixelAsOurScalerDoes) {
    for (int source : {320, 200}) {
        for (int out = 1; out <= 4000; ++out) {
            auto axis = host::x11::exact_sampling(out, source, 16);
            if (!axis) {
                ASSERT_GT(out, 2048) << "no bands for " << out << " pixels of " << source;
                continue;
            }
            ASSERT_EQ(axis->bands.front().first, 0);
            ASSERT_EQ(axis->bands.back().end, out);
            for (size_t b = 0; b < axis->bands.size(); ++b) {
                const auto& band = axis->bands[b];
                if (b > 0) {
                    ASSERT_EQ(band.first, axis->bands[b - 1].end);
                }
                for (int x = band.first; x < band.end; ++x) {
                    int expected = host::desktop::source_of(x, out, source);
                    for (int nudge : {-8, 0, 8}) {
                        ASSERT_EQ(host::x11::sampled_pixel(axis->scale, band.offset + nudge,
                                                           x - band.first),
                                  expected)
                            << "pixel " << x << " of " << out << ", nudged " << nudge;
                    }
                }
            }
        }
    }
    for (auto [w, h] :
         {std::pair{640, 480}, {800, 600}, {1440, 1080}, {1280, 960}, {1920, 1440}, {2880, 2160}}) {
        EXPECT_EQ(host::x11::exact_sampling(w, 320, 16)->bands.size(), 1u) << w;
        EXPECT_EQ(host::x11::exact_sampling(h, 200, 16)->bands.size(), 1u) << h;
    }
    EXPECT_FALSE(host::x11::exact_sampling(999, 320, 2));  // 4 bands needed
}

// Drawing only the changed areas onto the picture before must leave what a full drawing of the
// new picture leaves, and send no more than the areas' own pixels: the areas found by comparing
// the pictures and those of the pixels noted as written.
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
            for (bool noted : {false, true}) {
                SCOPED_TRACE(noted ? "noted as written" : "found by comparing");
                std::vector<uint32_t> changed(anew.size());
                auto* changed_pixels = reinterpret_cast<uint8_t*>(changed.data());
                scaler.draw(before.data(), palette, changed_pixels, w * 4);
                host::desktop::ChangedAreas finder;
                const auto& areas = noted ? finder.of(written, c.most)
                                          : finder.find(after.data(), before.data(), c.most);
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
}

// Each star's old and new spot and the text band: a few rectangles, far fewer pixels than the
// rows from the first change to the last.
TEST(ChangedAreas, CoverLittleMoreThanWhatChanged) {
    std::vector<uint8_t> before(320 * 200, 0), after;
    after = before;
    for (int r = 90; r < 99; ++r)
        for (int c = 0; c < 320; c += 2)
            after[static_cast<size_t>(320 * r + c)] = 2;
    for (int i = 0; i < 250; ++i) {  // a star moved one pixel outward
        int row = (i * 37) % 200, column = (i * 101) % 319;
        if (row >= 88 && row <= 100) continue;
        after[static_cast<size_t>(320 * row + column)] = 9;
        after[static_cast<size_t>(320 * row + column + 1)] = 1;
    }
    host::desktop::ChangedAreas finder;
    const auto& areas = finder.find(after.data(), before.data(), 256);
    EXPECT_LE(areas.size(), 256u);
    int covered = 0;
    for (const Area& a : areas)
        covered += a.width * a.height;
    EXPECT_LT(covered, 64000 / 4) << "the rectangles cover most of the picture";
    EXPECT_GE(covered, 320 * 9);

    EXPECT_TRUE(finder.find(after.data(), after.data(), 256).empty());
    auto shown = after;  // two pixels apart, in one rectangle
    shown[320 * 100 + 5] ^= 0xFF;
    shown[320 * 120 + 300] ^= 0xFF;
    const auto& two = finder.find(after.data(), shown.data(), 1);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(std::vector<int>({two[0].x, two[0].y, two[0].width, two[0].height}),
              std::vector<int>({5, 100, 296, 21}));

    // Noted as written: nothing, two pixels, everything.
    virtual_pc::ScreenChanges written;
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

}  // namespace
