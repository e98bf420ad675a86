#include "picture_mode.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "setting.h"

namespace host::terminal {

namespace {

// In the order of ModeSetting's values.
constexpr std::string_view mode_names[] = {"auto", "kitty", "sixel", "blocks", "ascii"};

const host::CheckedSetting checked_mode{[] { mode_setting(); }};

}  // namespace

ModeSetting mode_setting() {
    auto asked = static_cast<ModeSetting>(
        host::setting("INTRO_TERMINAL", mode_names, std::size(mode_names)));
    // INTRO_WINDOW_PATH=sixel asks for sixels as INTRO_TERMINAL=sixel does.
    const char* way = std::getenv("INTRO_WINDOW_PATH");
    for (size_t mode = 1; way && mode < std::size(mode_names); ++mode) {
        if (mode_names[mode] != way) continue;
        if (asked != ModeSetting::automatic && asked != static_cast<ModeSetting>(mode)) {
            throw host::BadSetting("INTRO_WINDOW_PATH is '" + std::string(way) +
                                   "' and INTRO_TERMINAL '" +
                                   std::string(mode_names[static_cast<size_t>(asked)]) +
                                   "': they ask for different pictures");
        }
        return static_cast<ModeSetting>(mode);
    }
    return asked;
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
