#include "cursor_addressing.h"

#include <term.h>

#include <cstring>

namespace host::terminal {

bool addresses_cursor(const char* term) {
    if (!term || !*term) return true;
    if (std::strcmp(term, "dumb") == 0) return false;
    int error = 0;
    // With somewhere to put the error, setupterm prints nothing.
    if (setupterm(term, -1, &error) != 0) return error != 1;  // 1: it prints on paper
    char cup[] = "cup";
    const char* move = tigetstr(cup);
    bool addresses = move != nullptr && move != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return addresses;
}

}  // namespace host::terminal
