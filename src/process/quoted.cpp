#include "quoted.h"

#include <cstdint>

namespace host {

namespace {

void append_hex(std::string& out, uint8_t byte) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// The length of the UTF-8 character that begins at `at`, if it is one, is complete and is no
// C1 control (U+0080 to U+009F); 0 where it is not.
size_t printable_utf8(std::string_view text, size_t at) {
    const auto first = static_cast<uint8_t>(text[at]);
    size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    uint32_t code = first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // The shortest form only, within Unicode, no surrogate halves.
    constexpr uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code <= 0x9F) return 0;
    return length;
}

}  // namespace

std::string quoted(std::string_view value) {
    std::string out = "'";
    for (size_t at = 0; at < value.size();) {
        const auto byte = static_cast<uint8_t>(value[at]);
        if (byte >= 0x80) {
            if (size_t length = printable_utf8(value, at)) {
                out.append(value, at, length);
                at += length;
            } else {
                append_hex(out, byte);
                ++at;
            }
            continue;
        }
        ++at;
        switch (byte) {
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case 0x1B:
                out += "\\e";
                break;
            case '\\':
            case '\'':
                out += '\\';
                out += static_cast<char>(byte);
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    append_hex(out, byte);
                } else {
                    out += static_cast<char>(byte);
                }
        }
    }
    out += '\'';
    return out;
}

}  // namespace host
