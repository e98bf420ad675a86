// Whether a terminal can have its cursor moved anywhere on the screen, as every picture mode
// needs: a printing terminal, Emacs' shell buffer or a bare serial console cannot.
#pragma once

namespace host::terminal {

// From TERM's value through terminfo: false for "dumb" and for entries without cursor
// addressing (cup) or that print on paper; true when TERM is unset or terminfo does not know
// it, since nearly every terminal today takes the same sequences as xterm.
bool addresses_cursor(const char* term);

}  // namespace host::terminal
