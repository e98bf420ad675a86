#include "key_messages.h"

namespace host::windows {

namespace {

// The virtual keys whose messages do not carry what the PC's keyboard sends.
constexpr uint32_t vk_pause = 0x13;
constexpr uint32_t vk_print_screen = 0x2C;
constexpr uint32_t vk_num_lock = 0x90;

}  // namespace

desktop::PcKey pc_key(uint32_t virtual_key, uint32_t flags) {
    // Windows gives Pause the make code of Num Lock (45h), and Num Lock that code flagged as
    // extended; on the PC's keyboard Pause sends a sequence of its own and Num Lock a plain 45h.
    if (virtual_key == vk_pause) return desktop::pause_key;
    if (virtual_key == vk_print_screen) return desktop::print_screen_key;
    auto make = static_cast<uint8_t>(flags >> 16 & 0x7F);
    if (make == 0) return {};
    bool extended = (flags >> 24 & 1) != 0 && virtual_key != vk_num_lock;
    return extended ? desktop::extended_key(make) : desktop::plain_key(make);
}

}  // namespace host::windows
