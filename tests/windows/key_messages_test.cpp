// Windows' key messages to the bytes of scan code set 1: the make code Windows gives in lParam,
// the extended keys' E0h, and the keys whose messages say something else than the PC sends.
#include <gtest/gtest.h>

#include <vector>

#include "key_messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes sent(uint32_t virtual_key, uint32_t scan_code, bool extended, bool release) {
    uint32_t flags = 1 | scan_code << 16 | (extended ? 1u << 24 : 0) | (release ? 3u << 30 : 0);
    uint8_t out[host::desktop::max_scan_bytes];
    bool pressed = !host::windows::released(flags);
    int n = host::desktop::set1_bytes(host::windows::pc_key(virtual_key, flags), pressed, out);
    return Bytes(out, out + n);
}

TEST(WindowsKeys, KeyMessagesGiveTheBytesAPcKeyboardSends) {
    struct Case {
        const char* key;
        uint32_t virtual_key, scan_code;
        bool extended;
        Bytes down, up;
    };
    const Case cases[] = {
        {"Esc", 0x1B, 0x01, false, {0x01}, {0x81}},
        {"A", 0x41, 0x1E, false, {0x1E}, {0x9E}},
        {"Enter", 0x0D, 0x1C, false, {0x1C}, {0x9C}},
        {"keypad Enter", 0x0D, 0x1C, true, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {"right arrow", 0x27, 0x4D, true, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {"right Ctrl", 0x11, 0x1D, true, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {"left Alt", 0x12, 0x38, false, {0x38}, {0xB8}},
        {"Num Lock, flagged extended by Windows", 0x90, 0x45, true, {0x45}, {0xC5}},
        {"Pause, given Num Lock's code",
         0x13,
         0x45,
         false,
         {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5},
         {}},
        {"Print Screen", 0x2C, 0x37, true, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        {"a key without a scan code", 0xE7, 0x00, false, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sent(c.virtual_key, c.scan_code, c.extended, false), c.down) << c.key;
        EXPECT_EQ(sent(c.virtual_key, c.scan_code, c.extended, true), c.up) << c.key;
    }
}

}  // namespace
