// The virtual PC itself: DAC ports, mode 13h, the beam, the keyboard latch.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "default_palette.h"
#include "pc_bridge.h"
#include "test_machine.h"

namespace {

using testing_pc::TestMachine;

TEST(Dac, PortsAutoAdvanceKeepSixBitsAndWrap) {
    TestMachine m;
    auto& pc = *m.pc;
    pc.write_port(0x3C8, 255);
    for (int v : {0xFF, 0x40, 0x3F, 1, 2, 3})
        pc.write_port(0x3C9, uint8_t(v));
    EXPECT_EQ(pc.read_port(0x3C8), 1);  // 255 wrapped to 0, then advanced
    EXPECT_EQ(pc.read_port(0x3C7), 0);  // set up for writing

    pc.write_port(0x3C7, 255);
    EXPECT_EQ(pc.read_port(0x3C7), 3);  // set up for reading
    const uint8_t expected[] = {0x3F, 0x00, 0x3F, 1, 2, 3};
    for (uint8_t v : expected)
        EXPECT_EQ(pc.read_port(0x3C9), v);

    // Setting an index restarts the component count.
    pc.write_port(0x3C8, 10);
    pc.write_port(0x3C9, 5);
    pc.write_port(0x3C8, 10);
    pc.write_port(0x3C9, 6);
    pc.write_port(0x3C9, 7);
    pc.write_port(0x3C9, 8);
    EXPECT_EQ(pc.dac().registers_rgb()[30], 6);
    EXPECT_EQ(pc.dac().registers_rgb()[32], 8);
}

TEST(VideoMode, Mode13hClearsVideoMemoryAndLoadsTheDefaultPalette) {
    TestMachine m;
    auto* vram = const_cast<uint8_t*>(m.pc->video_memory());
    vram[0] = 1;
    vram[65535] = 1;
    m.enter_mode_13h();
    EXPECT_EQ(vram[0], 0);
    EXPECT_EQ(vram[65535], 0);
    EXPECT_EQ(m.display.opened, 1);

    // The DAC as DOSBox 0.74's VGA loads it for mode 13h, read back through the ports.
    const char* path = INTRO_TEST_DATA "/vga-mode13h-default-palette.txt";
    std::ifstream fixture(path);
    ASSERT_TRUE(fixture) << "cannot read " << path;
    std::string line;
    int registers = 0;
    while (std::getline(fixture, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int index, r, g, b;
        ASSERT_TRUE(fields >> index >> r >> g >> b && index >= 0 && index < 256) << line;
        const uint8_t* dac = m.pc->dac().registers_rgb();
        EXPECT_EQ(dac[index * 3], r) << index;
        EXPECT_EQ(dac[index * 3 + 1], g) << index;
        EXPECT_EQ(dac[index * 3 + 2], b) << index;
        ++registers;
    }
    EXPECT_EQ(registers, 256);
}

// On the stepped clock a wait for the retrace costs a couple of polls, and each retrace is
// delivered once, with bit 3 set for its duration and bit 0 whenever the beam is blanked.
TEST(Beam, SteppedPollingSeesEachRetraceOnceAndCheaply) {
    TestMachine m;
    m.enter_mode_13h();
    int polls = 0;
    auto poll = [&] {
        ++polls;
        return m.pc->read_port(0x3DA);
    };
    for (uint32_t frame = 1; frame <= 1000; ++frame) {
        while (poll() & 0x08) {
        }
        uint8_t status;
        while (!((status = poll()) & 0x08)) {
        }
        EXPECT_EQ(status & 0x01, 0x01);
        EXPECT_EQ(m.pc->frame(), frame);
    }
    EXPECT_LE(polls, 1000 * 3);
    EXPECT_EQ(m.display.shots.size(), 1000u);
    // 70.086 frames a second: 1000 frames take 14.268 s of beam time.
    EXPECT_NEAR(double(m.clock.now()) / virtual_pc::dots_per_second, 1000 * 14.268e-3, 0.01);
}

TEST(Keyboard, KeysAreHeldBackWhileInterruptsAreMasked) {
    TestMachine m;
    m.enter_mode_13h();
    auto next_retrace = [&] {
        while (m.pc->read_port(0x3DA) & 0x08) {
        }
        while (!(m.pc->read_port(0x3DA) & 0x08)) {
        }
    };
    m.pc->schedule_key(1, 0x1E);
    m.pc->post_key(0x9E);
    next_retrace();
    EXPECT_EQ(m.pc->read_port(0x60), 0x9E);  // the last of the frame's bytes

    m.pc->set_interrupt_flag(false);
    m.pc->schedule_key(2, 0x01);
    next_retrace();
    EXPECT_EQ(m.pc->read_port(0x60), 0x9E);
    m.pc->set_interrupt_flag(true);
    next_retrace();
    EXPECT_EQ(m.pc->read_port(0x60), 0x01);
}

TEST(Dos, DisplayStringPrintsUpToTheDollarAndTerminateEndsTheRun) {
    TestMachine m;
    auto result = m.pc->run([] {
        virtual_pc::bridge::display_string("A$B");
        virtual_pc::bridge::terminate(7);
    });
    EXPECT_EQ(m.console.text, "A");
    EXPECT_TRUE(result.terminated);
    EXPECT_EQ(result.return_code, 7);
}

}  // namespace
