// The pieces of the Wayland window that need no compositor: keys by place, the sizes of its
// buffers, and the painter that brings each buffer up to date.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <random>
#include <vector>

#include "dac_colour.h"
#include "frame_painter.h"
#include "key_relay.h"
#include "linux_keys.h"
#include "surface_size.h"

namespace {

using namespace host;
using namespace host::wayland;

std::vector<uint8_t> bytes_of(uint32_t code, bool pressed) {
    uint8_t out[desktop::max_scan_bytes];
    int n = desktop::set1_bytes(pc_key(code), pressed, out);
    return std::vector<uint8_t>(out, out + n);
}

TEST(WaylandKeys, SendWhatAPcKeyboardSendsForTheKeyAtThatPlace) {
    struct Case {
        uint32_t code;
        bool pressed;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {KEY_ESC, true, {0x01}},
        {KEY_ESC, false, {0x81}},
        {KEY_102ND, true, {0x56}},
        {KEY_F11, true, {0x57}},
        {KEY_F12, false, {0xD8}},
        {KEY_KPENTER, true, {0xE0, 0x1C}},
        {KEY_RIGHTCTRL, false, {0xE0, 0x9D}},
        {KEY_RIGHTALT, true, {0xE0, 0x38}},
        {KEY_KPSLASH, true, {0xE0, 0x35}},
        {KEY_UP, false, {0xE0, 0xC8}},
        {KEY_DELETE, true, {0xE0, 0x53}},
        {KEY_LEFTMETA, true, {0xE0, 0x5B}},
        {KEY_COMPOSE, true, {0xE0, 0x5D}},
        {KEY_SYSRQ, true, {0xE0, 0x2A, 0xE0, 0x37}},
        {KEY_PAUSE, true, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {KEY_PAUSE, false, {}},
        {KEY_RO, true, {0x73}},
        {KEY_YEN, true, {0x7D}},
        {84, true, {}},  // no key there
        {KEY_F13, true, {}},
        {KEY_MUTE, true, {}},
        {KEY_MAX, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + (c.pressed ? " down" : " up"));
        EXPECT_EQ(bytes_of(c.code, c.pressed), c.bytes);
    }
}

// Linux numbers the main block as the PC's scan code set 1 does.
TEST(WaylandKeys, TheMainBlockKeepsItsNumbers) {
    for (uint32_t code = KEY_ESC; code <= KEY_KPDOT; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ(bytes_of(code, true), std::vector<uint8_t>{static_cast<uint8_t>(code)});
        EXPECT_EQ(bytes_of(code, false), std::vector<uint8_t>{static_cast<uint8_t>(code | 0x80)});
    }
}

// What the PC's keyboard port is sent, and how often the window switched full screen.
struct Recorder final : virtual_pc::Input {
    std::vector<uint8_t> bytes;
    int toggles = 0;
    void key(uint8_t scan_code) override { bytes.push_back(scan_code); }
    void quit() override {}
};

TEST(WaylandKeys, AltEnterIsTheWindowsAndLeavingLetsGoOfEveryKeyHeld) {
    constexpr uint32_t leave = 0;  // not a key: the keyboard leaves the window
    struct Event {
        uint32_t code;
        bool pressed;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<uint8_t> bytes;
        int toggles;
    } cases[] = {
        {"Esc tapped", {{KEY_ESC, true}, {KEY_ESC, false}}, {0x01, 0x81}, 0},
        {"Enter alone", {{KEY_ENTER, true}, {KEY_ENTER, false}}, {0x1C, 0x9C}, 0},
        {"Alt+Enter",
         {{KEY_LEFTALT, true}, {KEY_ENTER, true}, {KEY_ENTER, false}, {KEY_LEFTALT, false}},
         {0x38, 0xB8},
         1},
        {"right Alt+keypad Enter, twice",
         {{KEY_RIGHTALT, true},
          {KEY_KPENTER, true},
          {KEY_KPENTER, false},
          {KEY_KPENTER, true},
          {KEY_KPENTER, false},
          {KEY_RIGHTALT, false}},
         {0xE0, 0x38, 0xE0, 0xB8},
         2},
        {"Alt let go before Enter",
         {{KEY_LEFTALT, true}, {KEY_ENTER, true}, {KEY_LEFTALT, false}, {KEY_ENTER, false}},
         {0x38, 0xB8},
         1},
        {"keys held as the keyboard leaves",
         {{KEY_A, true}, {KEY_LEFTSHIFT, true}, {KEY_UP, true}, {leave, false}},
         {0x1E, 0x2A, 0xE0, 0x48, 0x9E, 0xAA, 0xE0, 0xC8},
         0},
        {"let go after leaving",
         {{KEY_ESC, true}, {leave, false}, {KEY_ESC, false}},
         {0x01, 0x81},
         0},
        {"down before the keyboard came", {{KEY_ESC, false}}, {}, 0},
        {"Alt+Enter held as the keyboard leaves",
         {{KEY_LEFTALT, true}, {KEY_ENTER, true}, {leave, false}, {KEY_ENTER, false}},
         {0x38, 0xB8},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        KeyRelay relay(recorder, [&] { ++recorder.toggles; });
        for (const Event& e : c.events) {
            if (e.code == leave) {
                relay.leave();
            } else {
                relay.key(e.code, e.pressed);
            }
        }
        EXPECT_EQ(recorder.bytes, c.bytes);
        EXPECT_EQ(recorder.toggles, c.toggles);
    }
}

TEST(WaylandSizes, BuffersHoldTheScreensOwnPixels) {
    struct Case {
        Size size;
        Scale scale;
        Size buffer;
    } cases[] = {
        {{640, 480}, {1, 0}, {640, 480}},
        {{640, 480}, {2, 0}, {1280, 960}},
        {{640, 480}, {3, 0}, {1920, 1440}},
        {{1280, 720}, {1, 180}, {1920, 1080}},   // 150 %
        {{1536, 864}, {2, 150}, {1920, 1080}},   // 125 %: the fractional scale counts
        {{1537, 865}, {1, 150}, {1921, 1081}},   // 1921.25 x 1081.25
        {{1, 3}, {1, 180}, {2, 5}},              // 1.5 and 4.5: half away from zero
        {{1366, 768}, {1, 120}, {1366, 768}},    // 100 %
        {{2560, 1440}, {1, 210}, {4480, 2520}},  // 175 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + " at " +
                     std::to_string(c.scale.whole) + ", " + std::to_string(c.scale.fractional));
        Size got = buffer_size(c.size, c.scale);
        EXPECT_EQ(got.width, c.buffer.width);
        EXPECT_EQ(got.height, c.buffer.height);
    }
}

TEST(WaylandSizes, AWindowStartsAt960x720WhereThereIsRoomFor4To3WithAFrame) {
    struct Case {
        Size output, window;
    } cases[] = {
        {{1920, 1080}, {960, 720}}, {{640, 480}, {512, 384}},
        {{1366, 768}, {896, 672}},  {{800, 1280}, {704, 528}},  // upright
        {{200, 150}, {200, 150}},                               // never smaller
        {{0, 0}, {960, 720}},                                   // not known
    };
    for (const Case& c : cases) {
        Size got = first_window_size(c.output);
        EXPECT_EQ(got.width, c.window.width) << c.output.width << "x" << c.output.height;
        EXPECT_EQ(got.height, c.window.height) << c.output.width << "x" << c.output.height;
    }
}

// A frame of its own: 64000 indices and a DAC.
struct TestFrame {
    std::vector<uint8_t> screen = std::vector<uint8_t>(virtual_pc::frame_pixels, 0);
    std::vector<uint8_t> dac = std::vector<uint8_t>(virtual_pc::frame_dac_bytes, 0);
    virtual_pc::ScreenChanges changes;  // since the frame before, as the virtual PC notes them
    virtual_pc::Frame frame(uint32_t number) const {
        return virtual_pc::Frame{number, screen.data(), dac.data(), changes};
    }
};

// The buffer as it must look: black, and in the 4:3 area each pixel the frame pixel under its
// centre.
std::vector<uint32_t> expected_pixels(const TestFrame& f, Size size) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size.width * size.height), 0);
    Area a = desktop::picture_area(size.width, size.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            int column = (2 * x + 1) * virtual_pc::frame_width / (2 * a.width);
            int row = (2 * y + 1) * virtual_pc::frame_height / (2 * a.height);
            const uint8_t* rgb =
                &f.dac[3 * f.screen[static_cast<size_t>(row * virtual_pc::frame_width + column)]];
            uint32_t value = uint32_t{virtual_pc::expand_component(rgb[0])} << 16 |
                             uint32_t{virtual_pc::expand_component(rgb[1])} << 8 |
                             virtual_pc::expand_component(rgb[2]);
            pixels[static_cast<size_t>((a.y + y) * size.width + a.x + x)] = value;
        }
    }
    return pixels;
}

bool inside(const std::vector<Area>& areas, int x, int y) {
    return std::any_of(areas.begin(), areas.end(), [&](const Area& a) {
        return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
    });
}

// Buffers taken in turn, as a compositor gives them back: each is brought up to date from
// whatever frame it held, and what the compositor is told to take again covers every pixel that
// differs from the frame shown before; frames left out (the compositor still drawing) come in
// the next one drawn.
TEST(WaylandPainter, EachBufferEndsExactlyTheFrameAndTheDamageCoversEveryChangeInOneWrite) {
    const Size size{410, 300};  // black bars of 5 pixels left and right
    std::mt19937 random(17);
    TestFrame f;
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c)
            f.dac[static_cast<size_t>(3 * i + c)] = static_cast<uint8_t>((i * (c + 3)) & 63);
    }
    FramePainter painter;
    painter.set_size(size);
    struct Buffer {
        std::vector<uint32_t> pixels;
        HeldPicture held;
    };
    std::vector<Buffer> buffers(3);
    for (auto& b : buffers)  // what a new buffer holds is not known
        b.pixels.assign(static_cast<size_t>(size.width * size.height), 0xDEADBEEF);

    std::vector<uint32_t> shown;
    desktop::DrawTimes times;
    bool same_since_shown = true;
    for (uint32_t n = 1; n <= 60; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        if (n % 13 == 0) {  // new colours
            for (auto& v : f.dac)
                v = static_cast<uint8_t>((v + 5) & 63);
            f.changes.mark_all();
            same_since_shown = false;
        } else if (n % 7 != 0) {  // the same picture again at every seventh
            // Now and then changes too far apart to share a rectangle, on every row of tiles,
            // more than the compositor is told of.
            for (int y = 3; n % 11 == 0 && y < virtual_pc::frame_height; y += 8) {
                for (int x = (y / 8 % 2) * 20; x < virtual_pc::frame_width; x += 40) {
                    auto at = static_cast<uint16_t>(y * virtual_pc::frame_width + x);
                    f.screen[at] = static_cast<uint8_t>(f.screen[at] + 1);
                    f.changes.mark(at);
                }
            }
            for (int k = 0; k < 30; ++k) {
                auto at = static_cast<uint16_t>(random() % virtual_pc::frame_pixels);
                f.screen[at] = static_cast<uint8_t>(random());
                f.changes.mark(at);
            }
            same_since_shown = false;
        }
        virtual_pc::Frame frame = f.frame(n);
        painter.note(frame);
        for (auto& buffer : buffers)
            FramePainter::note(frame, buffer.held);
        f.changes.clear();
        if (n % 3 == 0) continue;  // left out

        Buffer& b = buffers[(n % 5 == 0 ? 2 : n % 2)];  // now and then a third
        const auto& damage = painter.paint(frame, reinterpret_cast<uint8_t*>(b.pixels.data()),
                                           size.width * 4, b.held, times);
        std::vector<uint32_t> expected = expected_pixels(f, size);
        ASSERT_EQ(b.pixels, expected);
        if (shown.empty()) {
            ASSERT_EQ(damage.size(), 1u);
            EXPECT_EQ(damage[0].width, size.width);
            EXPECT_EQ(damage[0].height, size.height);
        } else if (same_since_shown) {
            EXPECT_TRUE(damage.empty());
        } else {
            size_t missed = 0;
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    size_t i = static_cast<size_t>(y * size.width + x);
                    if (shown[i] != expected[i] && !inside(damage, x, y)) ++missed;
                }
            }
            EXPECT_EQ(missed, 0u);
            EXPECT_LE(damage.size(), most_damage_rectangles);
        }
        shown = expected;
        same_since_shown = true;
    }
}

}  // namespace
