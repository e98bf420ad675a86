// The terminal as the intro needs it while it runs: raw, unechoed input, the alternate screen
// and a hidden cursor. Whatever happens, the terminal is put back as it was found.
#pragma once

namespace host::terminal {

class TerminalModes {
  public:
    // Saves the terminal's settings, makes it raw (input unechoed, byte by byte; output as
    // written), and switches the terminal behind `out_fd` to the alternate screen with the
    // cursor hidden.
    void enter(int in_fd, int out_fd);
    // Puts everything back: colours, cursor, main screen, the saved settings. Does nothing when
    // the modes are not entered; safe to call more than once.
    void leave();
    bool entered() const;

    ~TerminalModes() { leave(); }

    // The same as leave(), for a signal handler: uses only async-signal-safe calls. True when
    // the modes were entered.
    static bool leave_from_signal_handler();
};

}  // namespace host::terminal
