// The control sequences the terminal display writes, built in one place: numbers in decimal,
// the cursor's movements and the screen cleared in black.
#pragma once

#include <string>
#include <string_view>

namespace host::terminal {

// The screen cleared in black (on terminals that clear in the current colour, black where the
// picture does not reach), with plain attributes and a black 24-bit background.
inline constexpr std::string_view clear_in_black = "\x1b[0;48;2;0;0;0m\x1b[2J";

// `n` in decimal.
void append_number(std::string& out, int n);
// How many digits `n` (0 to 9999) takes.
constexpr int digits(int n) {
    return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
}

// ESC [ n final: a sequence with one parameter (a row for `d`, a column for `G`).
void append_control(std::string& out, int n, char final_byte);
// ESC [ n final, with n left out where it is 1 (a relative move: A, B, C, D; P to delete).
void append_count(std::string& out, int n, char final_byte);
// Its length in bytes.
constexpr int count_bytes(int n) {
    return n == 1 ? 3 : 3 + digits(n);
}
// The cursor to `row`, `column`, both from 1: ESC [ row ; column H.
void append_cursor_to(std::string& out, int row, int column);
// Its length in bytes.
constexpr int cursor_to_bytes(int row, int column) {
    return 4 + digits(row) + digits(column);
}

}  // namespace host::terminal
