#include "../palette.h"

namespace intro {

// R, G, B for DAC registers 0 to 22. The stars' grey falls by 3 from index 6 (nearest) to
// index 20; index 21, a new star's first frame, is black.
const uint8_t intro_colours[intro_colour_count * 3] = {
    0,  0,  0,   // 0 background
    0,  0,  0,   // 1
    52, 0,  0,   // 2 font body
    42, 0,  0,   // 3 font shade
    32, 0,  0,   // 4
    0,  0,  0,   // 5 star, depth high byte 0
    45, 45, 45,  // 6 star, depth high byte 1 (nearest)
    42, 42, 42,  // 7
    39, 39, 39,  // 8
    36, 36, 36,  // 9
    33, 33, 33,  // 10
    30, 30, 30,  // 11
    27, 27, 27,  // 12
    24, 24, 24,  // 13
    21, 21, 21,  // 14
    18, 18, 18,  // 15
    15, 15, 15,  // 16
    12, 12, 12,  // 17
    9,  9,  9,   // 18
    6,  6,  6,   // 19
    3,  3,  3,   // 20 star, depth high byte 15
    0,  0,  0,   // 21 star, depth high byte 16 (its first frame)
    0,  0,  0,   // 22
};

}  // namespace intro
