// SDL's keys as a PC keyboard sends them: scan code set 1.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <map>
#include <string>
#include <vector>

#include "pc_keys.h"
#include "sdl_keys.h"

namespace {

std::vector<uint8_t> bytes_for(SDL_Scancode key, bool pressed) {
    uint8_t out[host::desktop::max_scan_bytes];
    int n = host::desktop::set1_bytes(host::sdl::pc_key(key), pressed, out);
    return {out, out + n};
}

TEST(ScanCodes, KeysSendSet1MakeOnPressAndMakeOr80hOnRelease) {
    struct Case {
        SDL_Scancode key;
        std::vector<uint8_t> press, release;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
        {SDL_SCANCODE_1, {0x02}, {0x82}},
        {SDL_SCANCODE_0, {0x0B}, {0x8B}},
        {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
        {SDL_SCANCODE_F10, {0x44}, {0xC4}},
        {SDL_SCANCODE_F12, {0x58}, {0xD8}},
        {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
        // Extended keys come after E0h, as a PC keyboard sends them.
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
        // Keys a PC keyboard does not have send nothing.
        {SDL_SCANCODE_F13, {}, {}},
        {SDL_SCANCODE_UNKNOWN, {}, {}},
        {SDL_SCANCODE_AUDIOPLAY, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        EXPECT_EQ(bytes_for(c.key, true), c.press);
        EXPECT_EQ(bytes_for(c.key, false), c.release);
    }
}

TEST(ScanCodes, NoTwoKeysShareAMakeCode) {
    // Keyed by the bytes as a string: on a map keyed by byte vectors GCC 12 warns falsely in
    // optimised builds (-Wstringop-overread in the vectors' comparison).
    std::map<std::string, SDL_Scancode> seen;
    for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
        auto key = static_cast<SDL_Scancode>(k);
        auto press = bytes_for(key, true);
        if (press.empty() || key == SDL_SCANCODE_NONUSHASH) continue;  // one key, two names
        auto [at, fresh] = seen.emplace(std::string(press.begin(), press.end()), key);
        EXPECT_TRUE(fresh) << SDL_GetScancodeName(key) << " and "
                           << SDL_GetScancodeName(at->second);
    }
    EXPECT_GT(seen.size(), 100u);
}

}  // namespace
