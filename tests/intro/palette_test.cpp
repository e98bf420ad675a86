// The palette snapshot and the fade to black.
#include <gtest/gtest.h>

#include <algorithm>

#include "palette.h"
#include "test_machine.h"

namespace {

using testing_pc::TestMachine;

TEST(SnapshotPalette, CopiesTheWholeDacAndUnmasksInterrupts) {
    TestMachine m;
    m.enter_mode_13h();
    const uint8_t some[6] = {1, 2, 3, 61, 62, 63};
    m.pc->set_dac_block(254, 2, some);
    m.pc->set_interrupt_flag(false);

    intro::snapshot_palette();

    EXPECT_TRUE(m.pc->interrupts_enabled());
    EXPECT_TRUE(
        std::equal(intro::saved_palette, intro::saved_palette + 768, m.pc->dac().registers_rgb()));
    EXPECT_EQ(intro::saved_palette[767], 63);
}

// Each step lowers every component by one, without wrapping, and writes the result after the
// retrace: frame k of the fade shows the snapshot k - 1 steps darker.
TEST(FadeToBlack, DarkensByOneStepPerRetraceAndEndsAllBlack) {
    TestMachine m;
    m.enter_mode_13h();
    for (int i = 0; i < 768; ++i)
        intro::saved_palette[i] = static_cast<uint8_t>(i % 64);
    uint8_t start[768];
    std::copy_n(intro::saved_palette, 768, start);
    m.pc->stop_after(1000);

    intro::fade_to_black();

    ASSERT_EQ(m.display.shots.size(), size_t{intro::fade_steps});
    const uint8_t* defaults = m.display.shots[0].dac.data();  // nothing written before frame 1
    EXPECT_EQ(defaults[3 * 1 + 2], 42);                       // default register 1 is blue
    for (size_t k = 2; k <= m.display.shots.size(); ++k) {
        const auto& shot = m.display.shots[k - 1];
        EXPECT_FALSE(shot.interrupts_enabled) << "frame " << k;
        for (int i = 0; i < 768; ++i) {
            int expected = std::max(0, start[i] - int(k - 1));
            ASSERT_EQ(shot.dac[size_t(i)], expected) << "frame " << k << " byte " << i;
        }
    }
    // A component of 63 reaches 0 on the 63rd step and stays there.
    EXPECT_EQ(m.display.shots[63].dac[63], 0);
    EXPECT_EQ(m.display.shots[62].dac[63], 1);

    EXPECT_TRUE(std::all_of(intro::saved_palette, intro::saved_palette + 768,
                            [](uint8_t v) { return v == 0; }));
    const uint8_t* dac = m.pc->dac().registers_rgb();
    EXPECT_TRUE(std::all_of(dac, dac + 768, [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(m.pc->interrupts_enabled());
}

}  // namespace
