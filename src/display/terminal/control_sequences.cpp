/*
 * Appends each sequence to the end of the caller's string, every number through append_number,
 * leaving what is already there untouched.
 */
#include "control_sequences.h"

#include <charconv>

namespace host::terminal {

void append_number(std::string& out, int n) {
    // The longest int, -2147483648, takes 11 characters; to_chars writes no terminating null, so
    // its end pointer bounds the text.
    char text[12];
    auto end = std::to_chars(text, text + sizeof text, n).ptr;
    out.append(text, end);
}

void append_control(std::string& out, int n, char final_byte) {
    out += "\x1b[";
    append_number(out, n);
    out += final_byte;
}

void append_count(std::string& out, int n, char final_byte) {
    out += "\x1b[";
    if (n != 1) append_number(out, n);
    out += final_byte;
}

void append_cursor_to(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

}  // namespace host::terminal
