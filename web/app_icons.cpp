// intro_app_icons: the page's icons as an app, cut from a frame of the intro as the desktop's
// icons are (packaging/icon), built with Emscripten and run by Node.js at build time:
//   node intro_app_icons.js FRAME X Y WIDTH HEIGHT SIZE OUT.ppm [SIZE OUT.ppm]...
// Runs the intro on the stepped virtual PC to frame FRAME, then writes the part of it at X,Y of
// WIDTH x HEIGHT pixels, scaled to SIZE x SIZE by area, as a binary PPM image for each SIZE
// (web/app_icons.mjs makes PNG images of them). Each OUT.ppm appears whole or not at all.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "area_scale.h"
#include "console.h"
#include "dac_colour.h"
#include "driver.h"
#include "video_out.h"
#include "virtual_pc.h"

namespace {

// A whole number of `minimum` or more.
bool parse(std::string_view text, uint32_t& value, uint32_t minimum = 1) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= minimum;
}

struct Icon {
    uint32_t size;
    std::string path;
};

bool write_ppm(const std::string& path, const icon::RgbImage& image) {
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) return false;
    bool written = std::fprintf(file, "P6\n%u %u\n255\n", image.width, image.height) > 0 &&
                   std::fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    if (std::fclose(file) == 0 && written && std::rename(part.c_str(), path.c_str()) == 0) {
        return true;
    }
    std::remove(part.c_str());
    return false;
}

// Takes frame `number` as the screen shows it, in 8-bit RGB, cuts the icons from it and ends
// the program: the page's build has no C++ exceptions to unwind the intro with.
class IconCutter final : public virtual_pc::Display {
  public:
    IconCutter(uint32_t number, icon::Area area, std::vector<Icon> icons)
        : number_(number), area_(area), icons_(std::move(icons)) {}

    void present(const virtual_pc::Frame& frame) override {
        if (frame.number < number_) return;
        icon::RgbImage picture{virtual_pc::frame_width, virtual_pc::frame_height,
                               std::vector<uint8_t>(3 * virtual_pc::frame_pixels)};
        for (size_t i = 0; i < virtual_pc::frame_pixels; ++i) {
            for (size_t c = 0; c < 3; ++c) {
                picture.rgb[3 * i + c] =
                    virtual_pc::expand_component(frame.dac[3 * frame.screen[i] + c]);
            }
        }
        for (const auto& icon : icons_) {
            if (!write_ppm(icon.path, icon::scale_area(picture, area_, icon.size, icon.size))) {
                std::fprintf(stderr, "intro_app_icons: cannot write %s\n", icon.path.c_str());
                std::exit(1);
            }
        }
        std::exit(0);
    }

  private:
    uint32_t number_;
    icon::Area area_;
    std::vector<Icon> icons_;
};

class NoConsole final : public virtual_pc::Console {
  public:
    void write(const char*, size_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
    uint32_t number = 0;
    icon::Area area;
    std::vector<Icon> icons;
    bool parsed = argc >= 8 && argc % 2 == 0 && parse(argv[1], number) &&
                  parse(argv[2], area.x, 0) && parse(argv[3], area.y, 0) &&
                  parse(argv[4], area.width) && parse(argv[5], area.height);
    for (int i = 6; parsed && i + 1 < argc; i += 2) {
        Icon icon{0, argv[i + 1]};
        parsed = parse(argv[i], icon.size);
        icons.push_back(icon);
    }
    if (!parsed) {
        std::fputs("usage: intro_app_icons FRAME X Y WIDTH HEIGHT SIZE OUT.ppm [SIZE OUT.ppm]...\n",
                   stderr);
        return 2;
    }
    if (area.x > virtual_pc::frame_width || area.width > virtual_pc::frame_width - area.x ||
        area.y > virtual_pc::frame_height || area.height > virtual_pc::frame_height - area.y) {
        std::fprintf(stderr, "intro_app_icons: the area does not fit in the %dx%d frame\n",
                     virtual_pc::frame_width, virtual_pc::frame_height);
        return 1;
    }
    IconCutter display(number, area, std::move(icons));
    NoConsole console;
    virtual_pc::SteppedClock clock;
    virtual_pc::VirtualPc pc(clock, display, console);
    pc.set_exit_handler([](uint8_t) {
        std::fputs("intro_app_icons: the intro ended before the frame\n", stderr);
        std::exit(1);
    });
    pc.run(intro::intro_main);
    return 1;
}
