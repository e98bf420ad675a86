// The bytes a terminal sends, cut into what they are: bytes on their own (keys), control
// sequences (ESC [ ... final), the three-byte sequences of function keys (ESC O x, and the
// Linux console's ESC [ [ x) and strings (DCS, OSC, APC, PM, SOS: up to ST or BEL). The keys
// (KeyDecoder) and the answers to the display's questions (AnswerReader) are both read
// through it, each taking what it needs of the tokens.
//
// Whatever the terminal sends, it cannot hold the reading up:
// - Ctrl+C, Ctrl+Backslash and Ctrl+Z are bytes on their own wherever they come (no sequence
//   holds them): what they cut short is dropped;
// - a sequence or string longer than max_sequence_bytes, or dropped by the caller (read for
//   too long), is dropped, and the bytes after it are read from the ground again; until the
//   terminal pauses, an ESC followed by a byte that begins nothing is taken as one of theirs
//   (see flooded());
// - a sequence cut short (by an ESC, or a byte that has no place in it) is dropped and that
//   byte read anew, so that it cannot swallow the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::terminal {

inline constexpr size_t max_sequence_bytes = 4096;

struct EscapeToken {
    enum Kind : uint8_t {
        none,       // the byte is part of what is still being read, or was dropped
        plain,      // a byte on its own: `byte`
        escape,     // an ESC that nothing belongs to: one ESC of two, or one inside a string
                    // that neither ends it nor begins anything (the byte after it is dropped)
        escaped,    // ESC and a byte that begins nothing (`byte`): Alt with a key
        control,    // ESC [ `body` `byte`: the parameters and intermediates, then the final
        ss3,        // ESC O `byte`
        linux_key,  // ESC [ [ `byte`
        string,     // ESC `byte` `body` ST (or BEL): `byte` is P, ], _, ^ or X
    };
    Kind kind = none;
    uint8_t byte = 0;
    std::string_view body = {};  // valid until the next byte is fed
};

class EscapeTokenizer {
  public:
    // One byte from the terminal; returns the token it completes, if any.
    EscapeToken feed(uint8_t byte);
    // The terminal paused: an ESC still waiting for what follows (also one after a string cut
    // short) is an ESC on its own (`escape`); a sequence cut short is dropped.
    EscapeToken pause();
    // Drops the sequence or string being read: the bytes after it are read from the ground.
    void drop();

    // True while the bytes so far may still become a longer token: after an ESC, inside a
    // sequence or a string.
    bool waiting() const { return state_ != State::ground; }
    // Whether a sequence or a string is being read (more than an ESC); the number changes with
    // each one begun.
    bool in_sequence() const { return state_ > State::escape; }
    uint32_t sequence_number() const { return sequences_; }
    // A sequence was dropped and the terminal has not paused since.
    bool flooded() const { return flooded_; }

  private:
    enum class State : uint8_t {
        ground,
        escape,
        // Sequences and strings:
        csi,
        ss3,
        linux_key,
        string,
        string_escape,  // an ESC inside a string
    };
    EscapeToken begin(State sequence, uint8_t introducer);
    EscapeToken after_escape(uint8_t byte);
    EscapeToken in_csi(uint8_t byte);
    EscapeToken in_string(uint8_t byte);
    // Ends the sequence being read; the byte that cut it short is read anew.
    EscapeToken cut_short(uint8_t byte);

    State state_ = State::ground;
    uint8_t introducer_ = 0;  // a string's
    std::string body_;        // the sequence's parameters, or the string's text
    size_t length_ = 0;       // the bytes of the sequence after its introducer
    uint32_t sequences_ = 0;
    bool flooded_ = false;
};

}  // namespace host::terminal
