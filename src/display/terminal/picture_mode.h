// Which of the picture encoders a terminal gets. INTRO_TERMINAL chooses: auto (what the
// terminal says it can show, the best of it), kitty, sixel, blocks or ascii.
#pragma once

#include <string_view>

#include "picture_encoder.h"
#include "terminal_query.h"

namespace host::terminal {

enum class ModeSetting : uint8_t { automatic, kitty, sixel, blocks, ascii };

// INTRO_TERMINAL: auto (or unset), kitty, sixel, blocks or ascii; or the one of them that
// INTRO_WINDOW_PATH names, as a way to watch. Throws host::BadSetting for any other value, or
// where the two name different ones.
ModeSetting mode_setting();

// Graphics where the terminal said it shows them and its cell size in pixels is known; half
// blocks otherwise, in 24-bit colour only where the terminal says it has it. Half blocks are
// UTF-8: where the text is not (`utf8` false), an ASCII picture takes their place.
PictureMode choose_mode(ModeSetting setting, const TerminalAbilities& abilities,
                        bool knows_cell_size, bool has_24_bit_colour, bool utf8);

// COLORTERM says truecolor or 24bit, or the terminal's terminfo entry has the flag RGB.
bool says_24_bit_colour(const char* colorterm, bool terminfo_rgb);

}  // namespace host::terminal
