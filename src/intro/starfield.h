// Stars flying out of the distance at the viewer.
#pragma once

#include <stdint.h>

namespace intro {

struct Star {
    int16_t x;             // horizontal position in space
    int16_t y;             // vertical position in space, positive is down
    int16_t depth;         // distance from the viewer; 0 marks a free slot
    uint16_t plot_offset;  // Screen offset of the pixel last plotted for this slot
    uint8_t shade;         // added to the colour index
};

inline constexpr uint16_t star_slots = 250;
inline constexpr uint16_t star_coord_count = 500;
inline constexpr int16_t star_start_depth = 4096;
inline constexpr uint16_t x_cursor_start = 250;
inline constexpr uint16_t y_cursor_start = 125;

extern Star stars[star_slots];
extern uint16_t live_star_count;
extern uint16_t x_cursor;
extern uint16_t y_cursor;
extern const int16_t star_speed;

// Every star's position comes from here, x and y from entries 125 apart.
extern const int16_t star_coords[star_coord_count];

// Fills free slots with new stars far away; stops early when y_cursor wraps. Touches no pixel.
void spawn_stars();

// Erases, projects, plots and advances every live star; retires those that leave the Screen or
// touch the text band.
void move_stars();

}  // namespace intro
