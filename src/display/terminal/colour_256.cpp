#include "colour_256.h"

namespace host::terminal {

namespace {

constexpr uint8_t cube_level[6] = {0, 95, 135, 175, 215, 255};

// The entry that is exactly `v` on the cube's axis, or -1.
int cube_step(uint8_t v) {
    for (int i = 0; i < 6; ++i)
        if (cube_level[i] == v) return i;
    return -1;
}

}  // namespace

uint32_t luma_distance(const Rgb& a, const Rgb& b) {
    auto d = [](uint8_t x, uint8_t y) {
        int v = int(x) - int(y);
        return static_cast<uint32_t>(v * v);
    };
    return 2126 * d(a.r, b.r) + 7152 * d(a.g, b.g) + 722 * d(a.b, b.b);
}

Rgb colour_of_256(uint8_t index) {
    if (index >= 232) {
        auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {v, v, v};
    }
    int i = index < 16 ? 0 : index - 16;
    return {cube_level[i / 36], cube_level[i / 6 % 6], cube_level[i % 6]};
}

uint8_t nearest_256(const Rgb& c) {
    // Colours of the palette itself, as the half blocks in 256 colours hold, at once.
    int r = cube_step(c.r), g = cube_step(c.g), b = cube_step(c.b);
    if (r >= 0 && g >= 0 && b >= 0) return static_cast<uint8_t>(16 + 36 * r + 6 * g + b);
    if (c.r == c.g && c.g == c.b && c.r >= 8 && c.r <= 238 && (c.r - 8) % 10 == 0) {
        return static_cast<uint8_t>(232 + (c.r - 8) / 10);
    }
    uint8_t best = 16;
    uint32_t best_distance = luma_distance(c, colour_of_256(best));
    for (int i = 17; i < 256; ++i) {
        uint32_t d = luma_distance(c, colour_of_256(static_cast<uint8_t>(i)));
        if (d < best_distance) {
            best_distance = d;
            best = static_cast<uint8_t>(i);
        }
    }
    return best;
}

}  // namespace host::terminal
