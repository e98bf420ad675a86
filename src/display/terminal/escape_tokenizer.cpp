#include "escape_tokenizer.h"

namespace host::terminal {

namespace {

constexpr uint8_t esc_byte = 0x1B;
constexpr uint8_t bel = 0x07;

// Ctrl+C, Ctrl+Backslash and Ctrl+Z: no sequence holds them.
bool cuts_everything_short(uint8_t c) {
    return c == 0x03 || c == 0x1C || c == 0x1A;
}

bool begins_string(uint8_t c) {
    return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X';
}

// The bytes that begin a sequence or a string after ESC.
bool begins_sequence(uint8_t c) {
    return c == '[' || c == 'O' || c == esc_byte || begins_string(c);
}

bool is_final(uint8_t c) {
    return c >= 0x40 && c <= 0x7E;
}

}  // namespace

EscapeToken EscapeTokenizer::begin(State sequence, uint8_t introducer) {
    state_ = sequence;
    introducer_ = introducer;
    body_.clear();
    length_ = 0;
    ++sequences_;
    return {};
}

void EscapeTokenizer::drop() {
    if (!in_sequence()) return;
    state_ = State::ground;
    flooded_ = true;
}

EscapeToken EscapeTokenizer::pause() {
    const bool lone_esc = state_ == State::escape || state_ == State::string_escape;
    state_ = State::ground;
    flooded_ = false;
    return lone_esc ? EscapeToken{EscapeToken::escape} : EscapeToken{};
}

EscapeToken EscapeTokenizer::cut_short(uint8_t byte) {
    state_ = State::ground;
    return feed(byte);
}

EscapeToken EscapeTokenizer::feed(uint8_t byte) {
    if (state_ != State::ground && cuts_everything_short(byte)) {
        state_ = State::ground;  // what it cut short is dropped
        return {EscapeToken::plain, byte};
    }
    if (in_sequence() && ++length_ > max_sequence_bytes) {
        drop();
        return feed(byte);
    }
    switch (state_) {
        case State::ground:
            if (byte == esc_byte) {
                state_ = State::escape;
                return {};
            }
            return {EscapeToken::plain, byte};
        case State::escape:
            return after_escape(byte);
        case State::ss3:
        case State::linux_key: {
            const auto kind = state_ == State::ss3 ? EscapeToken::ss3 : EscapeToken::linux_key;
            if (!is_final(byte)) return cut_short(byte);
            state_ = State::ground;
            return {kind, byte};
        }
        case State::csi:
            return in_csi(byte);
        case State::string:
        case State::string_escape:
            return in_string(byte);
    }
    return {};
}

EscapeToken EscapeTokenizer::after_escape(uint8_t byte) {
    if (byte == '[') return begin(State::csi, byte);
    if (begins_string(byte)) return begin(State::string, byte);
    if (byte == 'O') return begin(State::ss3, byte);
    if (byte == esc_byte) return {EscapeToken::escape};  // the second may be alone too
    state_ = State::ground;
    return {EscapeToken::escaped, byte};
}

EscapeToken EscapeTokenizer::in_csi(uint8_t byte) {
    if (byte >= 0x20 && byte <= 0x3F) {  // parameters and intermediates
        body_ += static_cast<char>(byte);
        return {};
    }
    if (byte == '[' && body_.empty()) {
        state_ = State::linux_key;  // the Linux console's F1..F5
        return {};
    }
    if (!is_final(byte)) return cut_short(byte);
    state_ = State::ground;
    return {EscapeToken::control, byte, body_};
}

EscapeToken EscapeTokenizer::in_string(uint8_t byte) {
    if (state_ == State::string) {
        if (byte == esc_byte) {
            state_ = State::string_escape;
        } else if (byte == bel) {
            state_ = State::ground;
            return {EscapeToken::string, introducer_, body_};
        } else {
            body_ += static_cast<char>(byte);
        }
        return {};
    }
    // The byte after an ESC inside the string.
    if (byte == '\\') {  // ST
        state_ = State::ground;
        return {EscapeToken::string, introducer_, body_};
    }
    if (begins_sequence(byte)) {  // the string was cut short: the ESC begins the next
        state_ = State::escape;
        return feed(byte);
    }
    // An ESC that neither ends the string nor begins anything: typed into a string that would
    // not end.
    state_ = State::ground;
    return {EscapeToken::escape};
}

}  // namespace host::terminal
