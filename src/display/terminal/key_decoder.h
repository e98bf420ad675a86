// Reads the bytes a terminal sends for keys and tells the keys apart. A terminal sends Esc as
// the lone byte 1Bh, but that byte also starts the sequences of the arrows, function keys and
// Alt combinations; only a 1Bh that nothing follows within a short time is the Esc key.
//
// The terminal's answers to the display's questions (device attributes, graphics abilities,
// cell sizes) come in on the same line, perhaps late: they are read as sequences and dropped,
// never taken for keys.
#pragma once

#include <cstdint>

namespace host::terminal {

struct KeyEvent {
    enum Kind : uint8_t {
        none,
        esc,        // the Esc key
        interrupt,  // Ctrl+C
        quit,       // Ctrl+Backslash
        suspend,    // Ctrl+Z
        key,        // any other key the PC keyboard has: `scan_code`, with `extended` for E0h
    };
    Kind kind = none;
    uint8_t scan_code = 0;  // set 1 make code
    bool extended = false;  // sent after an E0h prefix
    bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
  public:
    // One byte from the terminal; returns the key it completes, if any.
    KeyEvent feed(uint8_t byte);
    // True while the bytes so far may still become a longer sequence: the caller waits a short
    // time for more, and calls timeout() if none comes.
    bool waiting() const { return state_ != State::ground; }
    // No byte came in time: a lone 1Bh is the Esc key (also after a string cut short); a
    // sequence cut short is dropped.
    KeyEvent timeout();

  private:
    enum class State : uint8_t {
        ground,
        escape,
        csi,
        ss3,
        linux_function_key,
        string,         // DCS, OSC, APC, PM or SOS: up to ST (ESC \) or BEL
        string_escape,  // an ESC inside such a string
    };
    KeyEvent finish_csi(uint8_t final_byte);

    State state_ = State::ground;
    int parameter_ = 0;  // the first numeric parameter of a CSI sequence
    bool in_first_parameter_ = true;
    bool private_ = false;  // the CSI sequence starts with < = > or ?: an answer, not a key
};

}  // namespace host::terminal
