#include "terminfo.h"

#include <term.h>

#include <cstring>

namespace host::terminal {

TerminfoEntry read_terminfo(const char* term) {
    if (!term || !*term) return {};
    if (std::strcmp(term, "dumb") == 0) return {false, false};
    int error = 0;
    // With somewhere to put the error, setupterm prints nothing.
    if (setupterm(term, -1, &error) != 0) {
        // An entry for paper is read all the same, and left set up: taken down, as below.
        if (cur_term != nullptr) del_curterm(cur_term);
        return {error != 1, false};  // 1: it prints on paper
    }
    char cup[] = "cup", rgb[] = "RGB";
    const char* move = tigetstr(cup);
    TerminfoEntry entry;
    entry.moves_cursor = move != nullptr && move != reinterpret_cast<char*>(-1);
    entry.rgb = tigetflag(rgb) > 0;
    del_curterm(cur_term);
    return entry;
}

}  // namespace host::terminal
