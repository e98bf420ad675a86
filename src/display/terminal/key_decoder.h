// Reads the bytes a terminal sends for keys and tells the keys apart. A terminal sends Esc as
// the lone byte 1Bh, but that byte also starts the sequences of the arrows, function keys and
// Alt combinations; only a 1Bh that nothing follows within a short time is the Esc key.
//
// The bytes are cut into sequences by the tokenizer the answers are read with too
// (escape_tokenizer.h). The terminal's answers to the display's questions (device attributes,
// graphics abilities, cell sizes) come in on the same line, perhaps late: they are read as
// sequences, never taken for keys. The device attributes are told apart: the display asks for them after each frame
// to learn what the terminal has shown.
//
// Whatever the terminal sends, it cannot take the keyboard: Ctrl+C, Ctrl+Backslash and Ctrl+Z
// are the keys wherever they come (no answer holds them); a sequence or string longer than
// max_sequence_bytes, or read for too long (see drop_sequence), is dropped and the bytes after
// it are keys again; an ESC inside a string that neither ends it nor begins another sequence is
// the Esc key, and so is one followed by any byte while the bytes of a dropped sequence still
// come (until the terminal pauses).
#pragma once

#include <cstdint>

#include "escape_tokenizer.h"

namespace host::terminal {

struct KeyEvent {
    enum Kind : uint8_t {
        none,
        esc,         // the Esc key
        interrupt,   // Ctrl+C
        quit,        // Ctrl+Backslash
        suspend,     // Ctrl+Z
        key,         // any other key the PC keyboard has: `scan_code`, with `extended` for E0h
        attributes,  // the terminal's device attributes (CSI ? ... c): an answer, not a key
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
    // Also while the bytes of a dropped sequence come: the wait tells when the terminal pauses.
    bool waiting() const { return tokens_.waiting() || tokens_.flooded(); }
    // No byte came in time: a lone 1Bh is the Esc key (also after a string cut short); a
    // sequence cut short is dropped.
    KeyEvent timeout();

    // Whether a sequence or a string is being read (more than an ESC), and which: the number
    // changes with each one begun.
    bool in_sequence() const { return tokens_.in_sequence(); }
    uint32_t sequence_number() const { return tokens_.sequence_number(); }
    // The sequence or string being read is dropped: the bytes after it are keys.
    void drop_sequence() { tokens_.drop(); }

  private:
    EscapeTokenizer tokens_;
};

}  // namespace host::terminal
