#include "character_set.h"

#include <langinfo.h>

#include <clocale>

namespace host::terminal {

std::string locale_character_set() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = current ? current : "C";
    std::string name;
    if (std::setlocale(LC_CTYPE, "")) name = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    // A locale that does not exist on this system is the C locale, as for every program.
    if (name.empty()) name = "ANSI_X3.4-1968";
    return name;
}

}  // namespace host::terminal
