// What the terminal can show, asked of the terminal itself when the display opens: device
// attributes (sixel graphics is attribute 4), the kitty graphics query, sixel's colour
// registers and largest picture, the size of a character cell in pixels, and its name.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "escape_tokenizer.h"

namespace host::terminal {

struct TerminalAbilities {
    bool answered = false;  // the device attributes came: every other answer is in
    bool sixel = false;
    bool kitty = false;
    int colour_registers = 0;                       // sixel's; 0 when not said
    int sixel_max_width = 0, sixel_max_height = 0;  // pixels; 0 when not said
    int cell_width = 0, cell_height = 0;            // pixels; 0 when not said
    int text_width = 0, text_height = 0;            // the text area, pixels; 0 when not said
    bool kitty_shared_memory = false;  // kitty's pictures can come through shared memory
    // Its name and version as it says them (XTVERSION: "XTerm(379)", "foot(1.13.1)"), printable
    // ASCII of at most max_terminal_name bytes; empty when not said, or said otherwise.
    std::string name = {};
};

constexpr size_t max_terminal_name = 128;

// The questions, device attributes last: every terminal answers them, and answers in order.
extern const std::string_view terminal_questions;

// Reads the answers as they come, in any pieces, through the tokenizer the keys are read with
// (escape_tokenizer.h); anything else in between (keys typed) is passed over. A sequence cut
// short (by an ESC, or any byte that has no place in it) is dropped and what cut it read anew;
// one longer than max_sequence_bytes is dropped. The numbers are as said, or 0 for those below
// 0 or beyond an int: what they mean is bounded where they are used (see terminal_geometry.h).
class AnswerReader {
  public:
    void feed(std::string_view bytes);
    bool done() const { return abilities_.answered; }
    const TerminalAbilities& abilities() const { return abilities_; }

  private:
    void take_control(std::string_view parameters, char final_byte);
    void take_string(char introducer, std::string_view text);
    EscapeTokenizer tokens_;
    TerminalAbilities abilities_;
};

// Asks the terminal (in raw mode) on `out_fd` and reads its answers from `in_fd` until the
// device attributes come or `limit` has passed. Every byte read, answers and keys typed
// meanwhile alike, is added to `heard`, for the keyboard to take. `first` is asked before the
// others (the question for shared memory, see shared_pictures.h).
TerminalAbilities ask_terminal(int in_fd, int out_fd, std::chrono::milliseconds limit,
                               std::string& heard, std::string_view first = {});

}  // namespace host::terminal
