// Keys as a PC keyboard sends them: scan code set 1. Every way to watch finds the PC's key for
// the key it is told of (a window system's key: sdl_keys.h, linux_keys.h, a Windows key's own
// scan code; a terminal's byte or sequence: key_decoder.h); the bytes for it are made here, the
// same for all. Nothing here knows a window system.
#pragma once

#include <cstdint>

#include "key_input.h"

namespace host::keyboard {

// The longest sequence a key sends: Pause, E1 1D 45 E1 9D C5.
inline constexpr int max_scan_bytes = 6;

// A key of a PC keyboard: its make code, E0h first where it is one of the extended keys; Print
// Screen and Pause send sequences of their own.
struct PcKey {
    enum class Kind : uint8_t { none, plain, extended, print_screen, pause };
    Kind kind = Kind::none;  // none: no such key on a PC keyboard
    uint8_t make = 0;
};

constexpr PcKey plain_key(uint8_t make) {
    return {PcKey::Kind::plain, make};
}
constexpr PcKey extended_key(uint8_t make) {
    return {PcKey::Kind::extended, make};
}
inline constexpr PcKey print_screen_key{PcKey::Kind::print_screen, 0x37};
inline constexpr PcKey pause_key{PcKey::Kind::pause, 0x45};

// The bytes a PC keyboard sends when `key` goes down (`pressed`) or up: the make code, or the
// make code OR 80h on release. Returns how many bytes were written to `out`, 0 for no key.
int set1_bytes(PcKey key, bool pressed, uint8_t (&out)[max_scan_bytes]);

// Those bytes, one after another, to `input`.
void send_key(PcKey key, bool pressed, virtual_pc::Input& input);

}  // namespace host::keyboard
