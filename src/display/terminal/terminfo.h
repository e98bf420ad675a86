// What the terminal's terminfo entry says that the intro needs: whether it can have its
// cursor moved anywhere on the screen, as every picture mode needs (a printing terminal, Emacs'
// shell buffer or a bare serial console cannot), and whether it has 24-bit colour.
#pragma once

namespace host::terminal {

struct TerminfoEntry {
    // Cursor addressing (cup), on a screen, not on paper.
    bool moves_cursor = true;
    // The flag RGB: colours given as 24-bit values.
    bool rgb = false;
};

// The entry of TERM's value, read once: "dumb" and entries without cursor addressing (cup) or
// that print on paper cannot move the cursor; where TERM is unset or terminfo does not know it,
// the cursor moves (nearly every terminal today takes the same sequences as xterm) and there is
// no RGB.
TerminfoEntry read_terminfo(const char* term);

}  // namespace host::terminal
