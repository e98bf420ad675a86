#include "picture_mode.h"

#include <cstring>

#include "setting.h"

namespace host::terminal {

ModeSetting mode_setting() {
    // In the order of ModeSetting's values.
    return static_cast<ModeSetting>(
        host::setting("INTRO_TERMINAL", {"auto", "kitty", "sixel", "blocks", "ascii"}));
}

PictureMode choose_mode(ModeSetting setting, const TerminalAbilities& abilities,
                        bool knows_cell_size, bool has_24_bit_colour, bool utf8) {
    PictureMode ascii = has_24_bit_colour ? PictureMode::ascii : PictureMode::ascii_256;
    PictureMode blocks = has_24_bit_colour ? PictureMode::blocks : PictureMode::blocks_256;
    if (!utf8) blocks = ascii;
    switch (setting) {
        case ModeSetting::kitty:
            return PictureMode::kitty;
        case ModeSetting::sixel:
            return PictureMode::sixel;
        case ModeSetting::blocks:
            return blocks;
        case ModeSetting::ascii:
            return ascii;
        case ModeSetting::automatic:
            break;
    }
    if (abilities.kitty && knows_cell_size) return PictureMode::kitty;
    if (abilities.sixel && knows_cell_size) return PictureMode::sixel;
    return blocks;
}

bool says_24_bit_colour(const char* colorterm, bool terminfo_rgb) {
    if (colorterm &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return true;
    }
    return terminfo_rgb;
}

}  // namespace host::terminal
