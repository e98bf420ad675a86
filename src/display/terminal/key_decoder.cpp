#include "key_decoder.h"

namespace host::terminal {

namespace {

constexpr uint8_t esc_byte = 0x1B;
constexpr uint8_t ctrl_c = 0x03;
constexpr uint8_t ctrl_backslash = 0x1C;
constexpr uint8_t ctrl_z = 0x1A;

constexpr KeyEvent key(uint8_t code) {
    return {KeyEvent::key, code, false};
}
constexpr KeyEvent extended_key(uint8_t code) {
    return {KeyEvent::key, code, true};
}

// The key of the US layout that types an ASCII character (shifted or not).
KeyEvent key_for_character(uint8_t c) {
    static constexpr char rows[][14] = {
        "1234567890-=",  // 02h..0Dh
        "qwertyuiop[]",  // 10h..1Bh
        "asdfghjkl;'`",  // 1Eh..29h
        "\\zxcvbnm,./",  // 2Bh..35h
    };
    static constexpr char shifted[][14] = {
        "!@#$%^&*()_+",
        "QWERTYUIOP{}",
        "ASDFGHJKL:\"~",
        "|ZXCVBNM<>?",
    };
    static constexpr uint8_t first_code[] = {0x02, 0x10, 0x1E, 0x2B};
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; rows[row][i] != '\0'; ++i) {
            if (c == static_cast<uint8_t>(rows[row][i]) ||
                c == static_cast<uint8_t>(shifted[row][i])) {
                return key(static_cast<uint8_t>(first_code[row] + i));
            }
        }
    }
    return {};
}

// Keys that no answer holds, whatever it is cut short by.
bool is_signal_key(uint8_t c) {
    return c == ctrl_c || c == ctrl_backslash || c == ctrl_z;
}

// The bytes that begin a sequence or a string after ESC.
bool begins_sequence(uint8_t c) {
    return c == '[' || c == 'O' || c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X' ||
           c == esc_byte;
}

// A byte typed on its own: a character, Enter, Tab, Backspace or a Ctrl combination.
KeyEvent key_for_byte(uint8_t c) {
    switch (c) {
        case ctrl_c:
            return {KeyEvent::interrupt};
        case ctrl_backslash:
            return {KeyEvent::quit};
        case ctrl_z:
            return {KeyEvent::suspend};
        case ' ':
            return key(0x39);
        case '\r':
        case '\n':
            return key(0x1C);
        case '\t':
            return key(0x0F);
        case 0x08:
        case 0x7F:
            return key(0x0E);
        default:
            break;
    }
    if (c >= 0x01 && c <= 0x1A) return key_for_character(static_cast<uint8_t>('a' + c - 1));
    if (c >= 0x21 && c <= 0x7E) return key_for_character(c);
    return {};  // other control bytes and the bytes of UTF-8 characters
}

// ESC [ n ~ (and ESC [ n ; modifiers ~).
KeyEvent key_for_tilde(int n) {
    switch (n) {
        case 1:
        case 7:
            return extended_key(0x47);  // Home
        case 2:
            return extended_key(0x52);  // Insert
        case 3:
            return extended_key(0x53);  // Delete
        case 4:
        case 8:
            return extended_key(0x4F);  // End
        case 5:
            return extended_key(0x49);  // Page Up
        case 6:
            return extended_key(0x51);  // Page Down
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return key(static_cast<uint8_t>(0x3B + n - 11));  // F1..F5
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return key(static_cast<uint8_t>(0x40 + n - 17));  // F6..F10
        case 23:
            return key(0x57);  // F11
        case 24:
            return key(0x58);  // F12
        default:
            return {};
    }
}

// The final letter of ESC [ x or ESC O x.
KeyEvent key_for_final(uint8_t final_byte) {
    switch (final_byte) {
        case 'A':
            return extended_key(0x48);  // Up
        case 'B':
            return extended_key(0x50);  // Down
        case 'C':
            return extended_key(0x4D);  // Right
        case 'D':
            return extended_key(0x4B);  // Left
        case 'H':
            return extended_key(0x47);  // Home
        case 'F':
            return extended_key(0x4F);  // End
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return key(static_cast<uint8_t>(0x3B + final_byte - 'P'));  // F1..F4
        case 'M':
            return extended_key(0x1C);  // keypad Enter
        case 'Z':
            return key(0x0F);  // Shift+Tab
        default:
            return {};
    }
}

}  // namespace

KeyEvent KeyDecoder::begin(State sequence) {
    state_ = sequence;
    length_ = 0;
    ++sequences_;
    return {};
}

void KeyDecoder::drop_sequence() {
    if (!in_sequence()) return;
    state_ = State::ground;
    flooded_ = true;
}

KeyEvent KeyDecoder::feed(uint8_t byte) {
    if (state_ != State::ground && is_signal_key(byte)) {
        state_ = State::ground;  // what it cut short is dropped
        return key_for_byte(byte);
    }
    if (in_sequence() && ++length_ > max_sequence_bytes) {
        drop_sequence();
        return feed(byte);
    }
    switch (state_) {
        case State::ground:
            if (byte == esc_byte) {
                state_ = State::escape;
                return {};
            }
            return key_for_byte(byte);

        case State::escape:
            if (byte == '[') {
                parameter_ = 0;
                in_first_parameter_ = true;
                private_ = false;
                question_ = false;
                return begin(State::csi);
            }
            if (byte == 'P' || byte == ']' || byte == '_' || byte == '^' || byte == 'X') {
                return begin(State::string);
            }
            if (byte == 'O') return begin(State::ss3);
            if (byte == esc_byte) return {KeyEvent::esc};  // Esc twice: the second may be alone
            state_ = State::ground;
            // Among the bytes of a dropped sequence, the one after an ESC is theirs.
            if (flooded_) return {KeyEvent::esc};
            return key_for_byte(byte);  // Alt with a key: the key

        case State::ss3:
            state_ = State::ground;
            return key_for_final(byte);

        case State::linux_function_key:
            state_ = State::ground;
            if (byte >= 'A' && byte <= 'E') return key(static_cast<uint8_t>(0x3B + byte - 'A'));
            return {};

        case State::string:
            if (byte == esc_byte) state_ = State::string_escape;
            if (byte == 0x07) state_ = State::ground;
            return {};

        case State::string_escape:
            if (byte == '\\') {
                state_ = State::ground;
                return {};
            }
            if (begins_sequence(byte)) {  // the string was cut short: the ESC begins the next
                state_ = State::escape;
                return feed(byte);
            }
            // An ESC that neither ends the string nor begins anything: the Esc key, typed into
            // a string that would not end.
            state_ = State::ground;
            return {KeyEvent::esc};

        case State::csi:
            if (byte >= 0x3C && byte <= 0x3F && parameter_ == 0 && in_first_parameter_) {
                private_ = true;
                question_ = byte == '?';
                in_first_parameter_ = false;
                return {};
            }
            if (byte >= 0x30 && byte <= 0x3F) {  // parameters
                if (byte >= '0' && byte <= '9' && in_first_parameter_ && parameter_ < 1000) {
                    parameter_ = parameter_ * 10 + (byte - '0');
                } else {
                    in_first_parameter_ = false;
                }
                return {};
            }
            if (byte >= 0x20 && byte <= 0x2F) {  // intermediates
                in_first_parameter_ = false;
                return {};
            }
            if (byte == '[' && parameter_ == 0 && in_first_parameter_) {
                state_ = State::linux_function_key;  // the Linux console's F1..F5
                return {};
            }
            state_ = State::ground;
            if (byte >= 0x40 && byte <= 0x7E) return finish_csi(byte);
            // Not part of a sequence: the sequence is dropped and the byte read anew.
            return feed(byte);
    }
    return {};
}

KeyEvent KeyDecoder::finish_csi(uint8_t final_byte) {
    if (private_)
        return question_ && final_byte == 'c' ? KeyEvent{KeyEvent::attributes} : KeyEvent{};
    if (final_byte == '~') return key_for_tilde(parameter_);
    return key_for_final(final_byte);
}

KeyEvent KeyDecoder::timeout() {
    // An ESC after a string cut short is as alone as any other.
    bool lone_esc = state_ == State::escape || state_ == State::string_escape;
    state_ = State::ground;
    flooded_ = false;  // the terminal paused
    return lone_esc ? KeyEvent{KeyEvent::esc} : KeyEvent{};
}

}  // namespace host::terminal
