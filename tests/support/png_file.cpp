#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace testing_pc {

std::optional<IndexedImage> read_indexed_png(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    IndexedImage image;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                   png_get_bit_depth(png, info) == 8;
    if (indexed) {
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        for (int i = 0; i < count; ++i) {
            image.palette.insert(image.palette.end(),
                                 {colours[i].red, colours[i].green, colours[i].blue});
        }
        image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
        for (int r = 0; r < image.height; ++r) {
            png_read_row(png, image.pixels.data() + static_cast<size_t>(r * image.width), nullptr);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!indexed) return std::nullopt;
    return image;
}

}  // namespace testing_pc
