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

// Video memory with a picture in it: neighbours differ, and the last 4 KiB are clear.
void fill_with_a_pattern(TestMachine& m) {
    auto* memory = const_cast<uint8_t*>(m.pc->video_memory());
    for (uint32_t at = 0; at < 0xF000; ++at)
        memory[at] = static_cast<uint8_t>(at * 7 + at / 251 + 1);
}

std::vector<uint32_t> noted(const virtual_pc::ScreenChanges& changes) {
    std::vector<uint32_t> offsets;
    for (uint32_t at = 0; at < virtual_pc::ScreenChanges::bytes; ++at) {
        if (changes.changed(at)) offsets.push_back(at);
    }
    return offsets;
}

// Each service that writes video memory notes the bytes whose value it changed; a poke notes
// its byte whatever it held.
TEST(ScreenChanges, NoteExactlyTheBytesEachServiceChanges) {
    auto poke_other = [](uint16_t at) { pc::poke_screen(at, pc::peek_screen(at) ^ 0x5A); };
    struct Case {
        const char* what;
        std::function<void()> write;
        size_t changes;                        // bytes that differ afterwards
        std::vector<uint32_t> and_these = {};  // noted too, though they are as they were
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"pixels poked at the corners and past the Screen",
         [&] {
             for (int at : {0, 319, 320, 63999, 64000, 65535})
                 poke_other(static_cast<uint16_t>(at));
         },
         6},
        {"a pixel poked with the value it holds",
         [] { pc::poke_screen(100, pc::peek_screen(100)); },
         0,
         {100}},
        {"a pixel changed and changed back", [&] { poke_other(5), poke_other(5); }, 0, {5}},
        {"the text band moved two pixels left",
         [] { pc::move_screen(320 * 90, 320 * 90 + 2, 320 * 9 - 2); }, 320 * 9 - 2},
        {"a move within one word", [] { pc::move_screen(70, 72, 3); }, 3},
        {"a move towards higher offsets", [] { pc::move_screen(1000, 990, 130); }, 130},
        {"a move wrapping past the end of the segment", [] { pc::move_screen(65530, 10, 20); }, 20},
        {"a move over clear memory", [] { pc::move_screen(0xF100, 0xF104, 256); }, 0},
        {"a move of nothing", [] { pc::move_screen(5, 6, 0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine m;
        m.enter_mode_13h();
        next_frame(m);
        fill_with_a_pattern(m);
        std::vector<uint8_t> before(m.pc->video_memory(),
                                    m.pc->video_memory() + virtual_pc::ScreenChanges::bytes);
        c.write();
        std::vector<uint32_t> differ;
        for (uint32_t at = 0; at < virtual_pc::ScreenChanges::bytes; ++at) {
            if (m.pc->video_memory()[at] != before[at]) differ.push_back(at);
        }
        ASSERT_EQ(differ.size(), c.changes);
        const virtual_pc::ScreenChanges& changes = m.pc->screen_changes();
        EXPECT_FALSE(changes.all());
        std::vector<uint32_t> expected = differ;
        expected.insert(expected.end(), c.and_these.begin(), c.and_these.end());
        EXPECT_EQ(noted(changes), expected);

        // The next frame hands the same to the display, and starts afresh.
        const virtual_pc::ScreenChanges* given = nullptr;
        m.display.on_frame = [&](const virtual_pc::Frame& frame) { given = &frame.changes; };
        next_frame(m);
        ASSERT_EQ(given, &changes);
        EXPECT_TRUE(noted(changes).empty());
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
        m.display.on_frame = [&](const virtual_pc::Frame& frame) {
            all.push_back(frame.changes.all());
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
// frame before was noted. Beyond those, only bytes the intro poked where they were so already,
// or changed and changed back within the frame: the new slice of text poked into columns 0 and
// 1 below the band's rows before the move carries it up to the right edge, and the two bytes
// each star pokes a frame (its old spot erased, its new one plotted), together less than a
// tenth of all changes. The whole picture only at the first frame and where the palette
// changed.
TEST(ScreenChanges, CoverEveryChangeOfARunAndLittleBeyond) {
    TestMachine m;
    constexpr uint32_t esc_at = 400;
    m.pc->schedule_key(esc_at, intro::esc_make_code);
    m.display.record = false;
    std::vector<uint8_t> before(virtual_pc::frame_pixels), dac_before(virtual_pc::frame_dac_bytes);
    uint32_t whole = 0, changed = 0, beyond = 0;
    m.display.on_frame = [&](const virtual_pc::Frame& frame) {
        const virtual_pc::ScreenChanges& changes = frame.changes;
        bool new_palette =
            frame.number == 1 || !std::equal(dac_before.begin(), dac_before.end(), frame.dac);
        EXPECT_EQ(changes.all(), new_palette) << "frame " << frame.number;
        if (changes.all()) {
            ++whole;
        } else {
            uint32_t stars_beyond = 0;
            for (uint32_t at = 0; at < virtual_pc::frame_pixels; ++at) {
                bool differs = frame.screen[at] != before[at];
                changed += differs;
                if (differs) {
                    ASSERT_TRUE(changes.changed(at))
                        << "frame " << frame.number << ", pixel " << at % 320 << ", " << at / 320;
                } else if (changes.changed(at)) {
                    uint32_t row = at / 320, column = at % 320;
                    if (row >= 90 && row <= 100) {
                        ASSERT_LE(column, 1u) << "frame " << frame.number << ", pixel " << column
                                              << ", " << row << " in the band noted, unchanged";
                    } else {
                        ++stars_beyond;
                    }
                }
            }
            EXPECT_LE(stars_beyond, 2 * intro::star_slots) << "frame " << frame.number;
            beyond += stars_beyond;
        }
        std::copy_n(frame.screen, virtual_pc::frame_pixels, before.begin());
        std::copy_n(frame.dac, virtual_pc::frame_dac_bytes, dac_before.begin());
    };
    auto result = m.run_intro();
    ASSERT_TRUE(result.terminated);
    EXPECT_EQ(result.frames, esc_at + intro::fade_steps);
    // The first frame, and each step of the fade but the last, which leaves the DAC as it was.
    EXPECT_GE(whole, 1 + intro::fade_steps - 1);
    EXPECT_LE(whole, 1 + intro::fade_steps);
    EXPECT_GT(changed, 100000u) << "the run changed too little to tell";
    EXPECT_LT(beyond, changed / 10);
}

}  // namespace
