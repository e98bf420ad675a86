// What the virtual PC notes as written between two frames: everything a display must draw
// again, and little more.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <pc.h>

#include "driver.h"
#include "palette.h"
#include "starfield.h"
#include "test_machine.h"

namespace {

using testing_pc::TestMachine;

// Polls Input Status #1 until the next retrace has been presented.
void next_frame(TestMachine& m) {
    uint32_t frame = m.pc->frame();
    while (m.pc->frame() == frame)
        m.pc->read_port(0x3DA);
}

std::vector<uint32_t> offsets_from(uint32_t first, uint32_t count) {
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < count; ++i)
        offsets.push_back((first + i) & 0xFFFF);
    return offsets;
}

TEST(ScreenChanges, NoteExactlyTheBytesEachServiceWrites) {
    struct Case {
        const char* what;
        std::function<void()> write;
        std::vector<uint32_t> written;
    };
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"pixels poked at the corners and past the Screen",
         [] {
             for (int at : {0, 319, 320, 63999, 64000, 65535})
                 pc::poke_screen(static_cast<uint16_t>(at), 7);
         },
         {0, 319, 320, 63999, 64000, 65535}},
        {"the same value poked again", [] { pc::poke_screen(100, 0); }, {100}},
        {"the text band moved two pixels left",
         [] { pc::move_screen(320 * 90, 320 * 90 + 2, 320 * 9 - 2); },
         offsets_from(320 * 90, 320 * 9 - 2)},
        {"a move within one word", [] { pc::move_screen(70, 72, 3); }, {70, 71, 72}},
        {"a move towards higher offsets", [] { pc::move_screen(1000, 990, 130); },
         offsets_from(1000, 130)},
        {"a move wrapping past the end of the segment", [] { pc::move_screen(65530, 10, 20); },
         offsets_from(65530, 20)},
        {"a move of nothing", [] { pc::move_screen(5, 6, 0); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine m;
        m.enter_mode_13h();
        next_frame(m);
        c.write();
        const host::ScreenChanges& changes = m.pc->screen_changes();
        EXPECT_FALSE(changes.all());
        std::vector<uint32_t> written;
        for (uint32_t at = 0; at < host::ScreenChanges::bytes; ++at) {
            if (changes.written(at)) written.push_back(at);
        }
        std::vector<uint32_t> expected = c.written;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected);

        // The next frame hands the same to the display, and starts afresh.
        const host::ScreenChanges* given = nullptr;
        m.display.on_frame = [&](const host::Frame& frame) { given = frame.changes; };
        next_frame(m);
        ASSERT_EQ(given, &changes);
        EXPECT_FALSE(changes.written(written.empty() ? 0 : written.front()));
    }
}

TEST(ScreenChanges, ANewModeOrANewPaletteChangesEverything) {
    struct Case {
        const char* what;
        std::function<void(TestMachine&)> change;
        bool all;
    };
    const uint8_t red[] = {63, 0, 0};
    const Case cases[] = {
        {"mode 13h set again", [](TestMachine& m) { m.pc->set_video_mode(0x13); }, true},
        {"a DAC register set through the BIOS",
         [&](TestMachine& m) { m.pc->set_dac_block(7, 1, red); }, true},
        {"a DAC register written through the ports",
         [](TestMachine& m) {
             m.pc->write_port(0x3C8, 0);
             for (int v : {1, 2, 3})
                 m.pc->write_port(0x3C9, static_cast<uint8_t>(v));
         },
         true},
        {"a DAC register written with the colour it holds",
         [](TestMachine& m) {
             m.pc->write_port(0x3C8, 0);
             for (int i = 0; i < 3; ++i)
                 m.pc->write_port(0x3C9, 0);
         },
         false},
        {"the DAC read", [](TestMachine& m) { m.pc->read_port(0x3C9); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine m;
        std::vector<bool> all;
        m.display.on_frame = [&](const host::Frame& frame) {
            ASSERT_NE(frame.changes, nullptr);
            all.push_back(frame.changes->all());
        };
        m.enter_mode_13h();
        next_frame(m);
        next_frame(m);
        c.change(m);
        next_frame(m);
        next_frame(m);
        EXPECT_EQ(all, (std::vector<bool>{true, false, c.all, false}));
    }
}

// Over a run with stars, the scrolling band and the fade, every pixel that differs from the
// frame before was noted. Beyond those, only bytes the intro wrote again unchanged: in the band
// (rows 90 to 98, moved as a whole), the five pixels of row 101 cleared every frame, and the two
// bytes each star writes a frame (its old spot erased, its new one plotted) where they were so
// already. The whole picture only at the first frame and where the palette changed.
TEST(ScreenChanges, CoverEveryChangeOfARunAndLittleBeyond) {
    TestMachine m;
    constexpr uint32_t esc_at = 400;
    m.pc->schedule_key(esc_at, intro::esc_make_code);
    m.display.record = false;
    std::vector<uint8_t> before(host::frame_pixels), dac_before(host::frame_dac_bytes);
    uint32_t whole = 0, changed = 0, beyond = 0;
    m.display.on_frame = [&](const host::Frame& frame) {
        ASSERT_NE(frame.changes, nullptr);
        const host::ScreenChanges& changes = *frame.changes;
        bool new_palette =
            frame.number == 1 || !std::equal(dac_before.begin(), dac_before.end(), frame.dac);
        EXPECT_EQ(changes.all(), new_palette) << "frame " << frame.number;
        if (changes.all()) {
            ++whole;
        } else {
            uint32_t scroller_beyond = 0, stars_beyond = 0;
            for (uint32_t at = 0; at < host::frame_pixels; ++at) {
                bool differs = frame.screen[at] != before[at];
                changed += differs;
                if (differs) {
                    ASSERT_TRUE(changes.written(at))
                        << "frame " << frame.number << ", pixel " << at % 320 << ", " << at / 320;
                } else if (changes.written(at)) {
                    uint32_t row = at / 320, column = at % 320;
                    bool band = row >= 90 && row <= 98;
                    bool cleared = row == 101 && column <= 4;
                    ++(band || cleared ? scroller_beyond : stars_beyond);
                }
            }
            EXPECT_LE(stars_beyond, 2 * intro::star_slots) << "frame " << frame.number;
            beyond += scroller_beyond + stars_beyond;
        }
        std::copy_n(frame.screen, host::frame_pixels, before.begin());
        std::copy_n(frame.dac, host::frame_dac_bytes, dac_before.begin());
    };
    auto result = m.run_intro();
    ASSERT_TRUE(result.terminated);
    EXPECT_EQ(result.frames, esc_at + intro::fade_steps);
    // The first frame, and each step of the fade but the last, which leaves the DAC as it was.
    EXPECT_GE(whole, 1 + intro::fade_steps - 1);
    EXPECT_LE(whole, 1 + intro::fade_steps);
    EXPECT_GT(changed, 100000u) << "the run changed too little to tell";
    EXPECT_GT(beyond, 0u);
}

}  // namespace
