// What a terminal does with sixel pictures beyond what the protocol says, known by the name it
// gives (XTVERSION). A terminal that gives no name, or one not named here, is taken to do the
// least: to show what a picture leaves out (its transparent pixels) in its background colour,
// and to give a picture a border of its own background, a cell wide, right of and below it.
#pragma once

#include <string_view>

namespace host::terminal {

struct TerminalQuirks {
    // Pixels a picture leaves out show what was there before: a frame sends only the pixels
    // that changed (xterm, foot).
    bool keeps_what_is_left_out = false;
    // A picture shows one cell more across and down than it covers, in the terminal's
    // background colour (Konsole): those cells are written black again after each picture.
    bool may_add_a_border = true;
};

TerminalQuirks terminal_quirks(std::string_view terminal_name);

}  // namespace host::terminal
