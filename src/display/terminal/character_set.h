// The character set the user's locale gives the terminal's text: half blocks go out as UTF-8,
// so a terminal in any other character set is not sent them.
#pragma once

#include <string>
#include <string_view>

namespace host::terminal {

// The character set of LC_CTYPE as the environment sets it (LC_ALL, LC_CTYPE, LANG), such as
// "UTF-8" or "ANSI_X3.4-1968". The program's own locale is left as it was.
std::string locale_character_set();

inline bool is_utf8(std::string_view character_set) {
    return character_set == "UTF-8";
}

}  // namespace host::terminal
