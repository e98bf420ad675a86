// make-icon: a square icon cut from a frame of the intro.
//   make-icon FRAME.png X Y WIDTH HEIGHT SIZE OUT.png
// The part of the frame at X,Y of WIDTH x HEIGHT pixels, scaled to SIZE x SIZE by area, written
// as an RGB PNG. OUT.png appears whole or not at all.
#include <png.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "area_scale.h"

namespace {

bool parse(std::string_view text, uint32_t& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool read_png(const char* path, icon::RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

bool write_png(const std::string& path, const icon::RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    const std::string part = path + ".part";
    if (png_image_write_to_file(&png, part.c_str(), 0, image.rgb.data(), 0, nullptr) &&
        std::rename(part.c_str(), path.c_str()) == 0) {
        return true;
    }
    std::remove(part.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    icon::Area area;
    uint32_t size = 0;
    if (argc != 8 || !parse(argv[2], area.x) || !parse(argv[3], area.y) ||
        !parse(argv[4], area.width) || !parse(argv[5], area.height) || !parse(argv[6], size) ||
        area.width == 0 || area.height == 0 || size == 0) {
        std::fputs("usage: make-icon FRAME.png X Y WIDTH HEIGHT SIZE OUT.png\n", stderr);
        return 2;
    }
    icon::RgbImage frame;
    if (!read_png(argv[1], frame)) {
        std::fprintf(stderr, "make-icon: cannot read the PNG image %s\n", argv[1]);
        return 1;
    }
    if (area.x > frame.width || area.width > frame.width - area.x || area.y > frame.height ||
        area.height > frame.height - area.y) {
        std::fprintf(stderr, "make-icon: the area does not fit in the %ux%u frame\n", frame.width,
                     frame.height);
        return 1;
    }
    if (!write_png(argv[7], icon::scale_area(frame, area, size, size))) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", argv[7]);
        return 1;
    }
    return 0;
}
