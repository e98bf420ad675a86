#include "starfield.h"

#include <pc.h>

#include "screen.h"

namespace intro {

Star stars[star_slots];
uint16_t live_star_count;
uint16_t x_cursor = x_cursor_start;
uint16_t y_cursor = y_cursor_start;
const int16_t star_speed = 20;

namespace {

constexpr int32_t projection_scale = 256;
constexpr uint16_t centre_column = 160;
constexpr uint16_t centre_row = 100;
constexpr uint16_t band_top_row = 90;
constexpr uint16_t band_bottom_row = 100;
constexpr uint8_t colour_base = 5;

// Perspective divide: a 32-bit product over the depth, truncated to 16 bits like the
// processor's quotient register, then moved to the centre of the Screen.
inline uint16_t project(int16_t position, int16_t depth, uint16_t centre) {
    auto quotient = static_cast<int16_t>(int32_t{position} * projection_scale / depth);
    return static_cast<uint16_t>(static_cast<uint16_t>(quotient) + centre);
}

inline void retire(Star& star) {
    star.depth = 0;
    --live_star_count;
}

}  // namespace

void spawn_stars() {
    uint16_t slot = 0;
    while (live_star_count < star_slots) {
        while (slot < star_slots && stars[slot].depth != 0)
            ++slot;
        if (slot >= star_slots) return;

        Star& star = stars[slot];
        star.x = static_cast<int16_t>(static_cast<uint16_t>(star_coords[x_cursor]) << 3);
        star.y = static_cast<int16_t>(static_cast<uint16_t>(star_coords[y_cursor]) << 3);
        star.depth = star_start_depth;
        star.shade = 0;
        ++live_star_count;

        if (++x_cursor == star_coord_count) x_cursor = 0;
        if (++y_cursor == star_coord_count) {
            y_cursor = 0;
            return;
        }
    }
}

void move_stars() {
    for (Star& star : stars) {
        if (star.depth == 0) continue;
        pc::poke_screen(star.plot_offset, 0);

        uint16_t column = project(star.x, star.depth, centre_column);
        if (column >= screen_width) {
            retire(star);
            continue;
        }
        uint16_t row = project(star.y, star.depth, centre_row);
        if (row >= screen_height || (row >= band_top_row && row <= band_bottom_row)) {
            retire(star);
            continue;
        }

        star.plot_offset = static_cast<uint16_t>(row * screen_width + column);
        auto depth_high = static_cast<uint8_t>(static_cast<uint16_t>(star.depth) >> 8);
        pc::poke_screen(star.plot_offset,
                        static_cast<uint8_t>(depth_high + star.shade + colour_base));
        star.depth = static_cast<int16_t>(star.depth - star_speed);
    }
}

}  // namespace intro
