#include "key_decoder.h"

#include <string_view>

namespace host::terminal {

namespace {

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

// ESC [ parameters final: a key, or the device attributes (CSI ? ... c) among the answers
// (those start with < = > or ?).
KeyEvent key_for_control(std::string_view parameters, uint8_t final_byte) {
    if (!parameters.empty() && parameters[0] >= 0x3C && parameters[0] <= 0x3F) {
        return parameters[0] == '?' && final_byte == 'c' ? KeyEvent{KeyEvent::attributes}
                                                         : KeyEvent{};
    }
    if (final_byte != '~') return key_for_final(final_byte);
    int n = 0;  // the first parameter
    for (size_t i = 0; i < parameters.size() && n < 1000; ++i) {
        if (parameters[i] < '0' || parameters[i] > '9') break;
        n = n * 10 + (parameters[i] - '0');
    }
    return key_for_tilde(n);
}

}  // namespace

KeyEvent KeyDecoder::feed(uint8_t byte) {
    const EscapeToken token = tokens_.feed(byte);
    switch (token.kind) {
        case EscapeToken::plain:
            return key_for_byte(token.byte);
        case EscapeToken::escape:
            return {KeyEvent::esc};
        case EscapeToken::escaped:
            // Among the bytes of a dropped sequence, the one after an ESC is theirs.
            if (tokens_.flooded()) return {KeyEvent::esc};
            return key_for_byte(token.byte);  // Alt with a key: the key
        case EscapeToken::control:
            return key_for_control(token.body, token.byte);
        case EscapeToken::ss3:
            return key_for_final(token.byte);
        case EscapeToken::linux_key:
            if (token.byte >= 'A' && token.byte <= 'E') {
                return key(static_cast<uint8_t>(0x3B + token.byte - 'A'));  // F1..F5
            }
            return {};
        case EscapeToken::string:  // answers
        case EscapeToken::none:
            break;
    }
    return {};
}

KeyEvent KeyDecoder::timeout() {
    return tokens_.pause().kind == EscapeToken::escape ? KeyEvent{KeyEvent::esc} : KeyEvent{};
}

}  // namespace host::terminal
