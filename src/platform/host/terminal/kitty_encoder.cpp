#include "kitty_encoder.h"

#include <zlib.h>

#include <algorithm>

namespace host::terminal {

namespace {

// The protocol's limit for the base64 text of one command.
constexpr size_t chunk_size = 4096;

void append_base64(std::string& out, const uint8_t* bytes, size_t size) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < size) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < size) v |= uint32_t(bytes[i + 1]) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < size ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

}  // namespace

void KittyEncoder::place(const TerminalGeometry& terminal) {
    terminal_ = terminal;
    fit_ = fit_pixels(terminal.columns * terminal.cell_width, terminal.rows * terminal.cell_height);
    clear_ = true;
}

void KittyEncoder::encode(const Frame& frame, std::string& out) {
    if (terminal_.cell_width <= 0 || terminal_.cell_height <= 0) return;
    if (clear_) {
        out += "\x1b[0;48;2;0;0;0m\x1b[2J";
        clear_ = false;
    }
    enlarge_frame(frame, fit_, rgb_);

    // Compressed, where that is shorter (it always is for the intro's pictures).
    uLongf packed_size = compressBound(static_cast<uLong>(rgb_.size()));
    packed_.resize(packed_size);
    bool packed = compress2(packed_.data(), &packed_size, rgb_.data(),
                            static_cast<uLong>(rgb_.size()), Z_BEST_SPEED) == Z_OK &&
                  packed_size < rgb_.size();
    const uint8_t* data = packed ? packed_.data() : rgb_.data();
    size_t size = packed ? packed_size : rgb_.size();

    // The cursor to the cell where the picture's top left corner falls, and the picture the
    // rest of the way there in pixels; the cursor stays where it is.
    int column = fit_.left / terminal_.cell_width, row = fit_.top / terminal_.cell_height;
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    std::string text;
    append_base64(text, data, size);
    for (size_t at = 0; at < text.size() || at == 0; at += chunk_size) {
        bool last = at + chunk_size >= text.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=24,q=2,C=1,i=" + std::to_string(kitty_image_id) +
                   ",p=1,s=" + std::to_string(fit_.width) + ",v=" + std::to_string(fit_.height) +
                   ",X=" + std::to_string(fit_.left - column * terminal_.cell_width) +
                   ",Y=" + std::to_string(fit_.top - row * terminal_.cell_height);
            if (packed) out += ",o=z";
            out += ',';
        }
        out += last ? "m=0;" : "m=1;";
        out.append(text, at, std::min(chunk_size, text.size() - at));
        out += "\x1b\\";
    }
}

}  // namespace host::terminal
