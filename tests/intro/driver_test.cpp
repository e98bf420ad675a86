// The frame loop end to end: start-up, the Esc test, the exit sequence.
#include <gtest/gtest.h>

#include <random>

#include "driver.h"
#include "palette.h"
#include "test_machine.h"

namespace {

using testing_pc::TestMachine;

constexpr char credit[] = "\r\nCode by Quillbarrow.\r\n";

TEST(Intro, EscEndsTheShowWithTheFadeTheCreditLineAndReturnCodeZero) {
    TestMachine m;
    m.pc->schedule_key(100, 0x01);
    auto result = m.run_intro();

    EXPECT_TRUE(result.terminated);
    EXPECT_EQ(result.return_code, 0);
    EXPECT_EQ(m.console.text, std::string(credit));
    EXPECT_EQ(m.console.text.size(), 24u);
    EXPECT_EQ(result.frames, 100u + intro::fade_steps);
    EXPECT_EQ(m.display.opened, 1);
    EXPECT_EQ(m.display.closed, 1);
    EXPECT_EQ(m.pc->video_mode(), 0x03);
    EXPECT_TRUE(m.pc->interrupts_enabled());
}

TEST(Intro, StartsWithItsColoursOverTheDefaultPaletteAndInterruptsEnabled) {
    TestMachine m;
    m.pc->stop_after(1);
    m.run_intro();
    ASSERT_EQ(m.display.shots.size(), 1u);
    const auto& shot = m.display.shots[0];
    EXPECT_TRUE(shot.interrupts_enabled);
    for (int i = 0; i < intro::intro_colour_count * 3; ++i) {
        EXPECT_EQ(shot.dac[static_cast<size_t>(i)], intro::intro_colours[i]) << i;
    }
    // Registers 23 and up keep mode 13h's defaults, e.g. 248 = (0, 0, 0) and 40 = (63, 0, 0).
    EXPECT_EQ(shot.dac[40 * 3], 63);
    EXPECT_EQ(shot.dac[40 * 3 + 1], 0);
    for (int i = 0; i < 768; ++i)
        EXPECT_EQ(intro::saved_palette[i], shot.dac[size_t(i)]) << i;
}

// Esc counts only when 01h is the byte in port 60h at the once-per-frame read.
struct KeyScript {
    const char* name;
    std::vector<std::pair<uint32_t, uint8_t>> keys;
    bool ends;
    uint32_t frames;  // when it ends
};

class EscTest : public ::testing::TestWithParam<KeyScript> {};

TEST_P(EscTest, EndsOnlyOnALatched01h) {
    const KeyScript& script = GetParam();
    TestMachine m;
    m.pc->stop_after(300);
    for (auto [frame, code] : script.keys)
        m.pc->schedule_key(frame, code);
    auto result = m.run_intro();
    EXPECT_EQ(result.terminated, script.ends);
    if (script.ends) {
        EXPECT_EQ(result.frames, script.frames);
        EXPECT_EQ(m.console.text, std::string(credit));
    } else {
        EXPECT_EQ(m.console.text, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, EscTest,
    ::testing::Values(
        KeyScript{"held", {{5, 0x01}}, true, 5 + 64},
        KeyScript{"pressed_and_released_before_the_read", {{5, 0x01}, {5, 0x81}}, false, 0},
        KeyScript{"released_a_frame_later", {{5, 0x01}, {6, 0x81}}, true, 5 + 64},
        KeyScript{"another_key_after_esc", {{7, 0x01}, {7, 0x1E}}, false, 0},
        KeyScript{"esc_after_another_key", {{7, 0x1E}, {7, 0x01}}, true, 7 + 64},
        KeyScript{"other_keys_only", {{3, 0x1E}, {4, 0x9E}, {9, 0x39}, {10, 0xB9}}, false, 0},
        KeyScript{"release_code_alone", {{3, 0x81}}, false, 0},
        KeyScript{"first_frame", {{1, 0x01}}, true, 1 + 64}),
    [](const ::testing::TestParamInfo<KeyScript>& param) { return std::string(param.param.name); });

TEST(Intro, IgnoresKeysDuringTheFade) {
    TestMachine m;
    m.pc->schedule_key(10, 0x01);
    m.pc->schedule_key(20, 0x81);  // inside the fade: held back, interrupts are masked
    auto result = m.run_intro();
    EXPECT_EQ(result.frames, 10u + 64u);
    EXPECT_EQ(m.pc->keyboard_latch(), 0x01);
}

// For any key script, the show ends at the first frame whose last latched byte is 01h, and
// the run has that many frames plus the 64 of the fade.
TEST(Intro, EndsAtTheFirstFrameWhoseLastLatchedByteIsEsc) {
    std::mt19937 random(20261221);
    const uint8_t codes[] = {0x01, 0x81, 0x1E, 0x9E, 0x39, 0xB9, 0x48, 0xC8, 0xE0};
    for (int script = 0; script < 60; ++script) {
        std::vector<std::pair<uint32_t, uint8_t>> keys;
        int count = std::uniform_int_distribution(0, 12)(random);
        for (int i = 0; i < count; ++i) {
            keys.emplace_back(std::uniform_int_distribution<uint32_t>(1, 150)(random),
                              codes[std::uniform_int_distribution<size_t>(0, 8)(random)]);
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        uint32_t expected = 0;
        uint8_t latch = 0;
        for (uint32_t frame = 1; frame <= 200 && expected == 0; ++frame) {
            for (auto [f, code] : keys) {
                if (f == frame) latch = code;
            }
            if (latch == 0x01) expected = frame;
        }

        auto bytes = testing_pc::in_fresh_process([&] {
            TestMachine m;
            m.pc->stop_after(200 + 64);
            for (auto [frame, code] : keys)
                m.pc->schedule_key(frame, code);
            auto result = m.run_intro();
            uint32_t frames = result.terminated ? result.frames : 0;
            return std::vector<uint8_t>{static_cast<uint8_t>(frames),
                                        static_cast<uint8_t>(frames >> 8)};
        });
        ASSERT_EQ(bytes.size(), 2u);
        uint32_t frames = bytes[0] | uint32_t{bytes[1]} << 8;
        EXPECT_EQ(frames, expected ? expected + 64 : 0) << "script " << script;
    }
}

TEST(Intro, ClearsRow101Columns0To4BeforeEveryRetrace) {
    TestMachine m;
    m.pc->stop_after(3000);
    int violations = 0;
    m.display.on_frame = [&](const virtual_pc::Frame& frame) {
        for (int i = 0; i < 5; ++i)
            violations += frame.screen[intro::cleared_strip_offset + i] != 0;
    };
    m.run_intro();
    EXPECT_EQ(violations, 0);
}

}  // namespace
