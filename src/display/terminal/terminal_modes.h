// The terminal as the intro needs it while it runs: raw, unechoed input, the alternate screen
// and a hidden cursor. Whatever happens, the terminal is put back as it was found, and nothing
// here waits on a terminal that has stopped reading.
#pragma once

namespace host::terminal {

class TerminalModes {
  public:
    // Saves the settings of the terminal the keys come from (`keys_fd`, -1 for none) and makes
    // it raw (input unechoed, byte by byte, no signals from keys; output as written). Of a
    // terminal that only shows the picture (`out_fd`; -1 when the picture goes to the keys'
    // terminal), only the output is set as written, so that its keys keep their signals. Then
    // switches the terminal behind `writer_fd` to the alternate screen with the cursor hidden.
    void enter(int keys_fd, int out_fd, int writer_fd);
    // Puts everything back: colours, cursor, main screen, the saved settings. Does nothing when
    // the modes are not entered; safe to call more than once.
    void leave();

    // Before the program stops (Ctrl+Z): the same as leave().
    void suspend() { leave(); }
    // Once it goes on again: the terminal taken over again as enter() did, its settings saved
    // as they are found now.
    void resume();
    // Once it goes on after being stopped without suspend() (SIGSTOP): the modes set again,
    // since the shell may have changed them meanwhile.
    void take_over_again();

    ~TerminalModes() { leave(); }

    // The same as leave(), for a signal handler: uses only async-signal-safe calls. True when
    // the modes were entered.
    static bool leave_from_signal_handler();
};

}  // namespace host::terminal
