// The icons: scaling by area, and the icons the build made from a frame of the intro.
#include <gtest/gtest.h>
#include <png.h>

#include <numeric>
#include <string>

#include "area_scale.h"

namespace {

using icon::Area;
using icon::RgbImage;

// A grey image: each pixel's three bytes are the value given for it.
RgbImage grey(uint32_t width, uint32_t height, const std::vector<uint8_t>& values) {
    RgbImage image{width, height, {}};
    for (uint8_t v : values)
        image.rgb.insert(image.rgb.end(), {v, v, v});
    return image;
}

std::vector<uint8_t> reds(const RgbImage& image) {
    std::vector<uint8_t> values;
    for (size_t i = 0; i < image.rgb.size(); i += 3)
        values.push_back(image.rgb[i]);
    return values;
}

TEST(AreaScale, EachPixelIsTheMeanOfTheSourceItCovers) {
    const RgbImage ramp = grey(4, 2, {0, 60, 120, 180, 240, 200, 100, 0});
    struct Case {
        const char* what;
        Area area;
        uint32_t width, height;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {"the same size", {0, 0, 4, 2}, 4, 2, {0, 60, 120, 180, 240, 200, 100, 0}},
        {"halved across", {0, 0, 4, 2}, 2, 2, {30, 150, 220, 50}},
        {"halved both ways", {0, 0, 4, 2}, 2, 1, {125, 100}},
        // Three columns into two: the middle one is shared half and half.
        {"three into two", {0, 0, 3, 1}, 2, 1, {20, 100}},
        {"a part only", {1, 1, 2, 1}, 1, 1, {150}},
        // Enlarged, every result pixel lies inside one source pixel: sharp blocks.
        {"enlarged 3 times",
         {2, 0, 2, 1},
         6,
         2,
         {120, 120, 120, 180, 180, 180,  //
          120, 120, 120, 180, 180, 180}},
    };
    for (const Case& c : cases) {
        RgbImage result = icon::scale_area(ramp, c.area, c.width, c.height);
        EXPECT_EQ(result.width, c.width) << c.what;
        EXPECT_EQ(result.height, c.height) << c.what;
        EXPECT_EQ(reds(result), c.expected) << c.what;
    }
}

TEST(AreaScale, KeepsTheMeanAndTheColoursApartAtUnevenRatios) {
    // 80x67 to 16x16, as the icon is made: neither ratio is whole.
    RgbImage source{80, 67, {}};
    for (uint32_t i = 0; i < 80 * 67; ++i)
        source.rgb.insert(source.rgb.end(), {static_cast<uint8_t>(i * 7 % 256), 0, 255});
    RgbImage result = icon::scale_area(source, {0, 0, 80, 67}, 16, 16);
    auto mean = [](const RgbImage& image, size_t channel) {
        double sum = 0;
        for (size_t i = channel; i < image.rgb.size(); i += 3)
            sum += image.rgb[i];
        return sum / (image.width * image.height);
    };
    EXPECT_NEAR(mean(result, 0), mean(source, 0), 0.5);
    EXPECT_EQ(mean(result, 1), 0);
    EXPECT_EQ(mean(result, 2), 255);
}

TEST(AreaScale, ALoneStarStillTintsThePixelItFallsIn) {
    std::vector<uint8_t> values(8 * 8, 0);
    values[8 * 5 + 6] = 255;
    RgbImage result = icon::scale_area(grey(8, 8, values), {0, 0, 8, 8}, 2, 2);
    EXPECT_EQ(reds(result), (std::vector<uint8_t>{0, 0, 0, 16}));  // 255 / 16
}

// The icons in the build, read back: square, of their size, mostly the black of space, with
// the red of the text in them and, where the pixels are large enough to show them, stars.
TEST(Icons, AreSquaresOfAFrameWithTheTextAndTheStars) {
    for (uint32_t size : {16u, 32u, 48u, 64u, 128u, 256u}) {
        std::string path = std::string(INTRO_ICON_DIR) + "/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/apps/" + INTRO_APP_ID + ".png";
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << path;
        png.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) << path;
        EXPECT_EQ(png.width, size);
        EXPECT_EQ(png.height, size);

        size_t dark = 0, red = 0, white = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
            if (std::max({r, g, b}) < 24) ++dark;
            if (r >= 64 && g * 3 < r && b * 3 < r) ++red;
            if (std::min({r, g, b}) >= 64 && std::max({r, g, b}) - std::min({r, g, b}) < 16)
                ++white;
        }
        const size_t pixels = size_t{size} * size;
        EXPECT_GT(dark, pixels / 2) << size;
        EXPECT_GT(red, pixels / 50) << size;
        if (size >= 128) {
            EXPECT_GT(white, 0u) << size;
        }
    }
}

}  // namespace
