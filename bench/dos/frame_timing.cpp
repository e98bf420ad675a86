// TIMING.COM: the intro's frame loop timed, to find how slow a PC (or how few DOSBox cycles)
// still shows every frame. It starts up as intro_main does and then makes the same passes, the
// same routines in the same order, for 182 BIOS timer ticks (about ten seconds) instead of until
// Esc. It prints how many passes that was (at full speed every pass takes one retrace: 70.086 a
// second, about 700 in 182 ticks) and how many passes were late, their work running past the next
// retrace so that the pass after began more than one and a half frames later (timed with the
// PIT's channel 2, the speaker's, free otherwise), and which pass was the first of them.
#include <pc.h>

#include "driver.h"
#include "palette.h"
#include "scroller.h"
#include "starfield.h"

namespace {

constexpr uint16_t timed_ticks = 182;

// The PIT counts 1193182 times a second: 17045 counts a frame of mode 13h.
constexpr uint16_t late_counts = 17045 * 3 / 2;
constexpr uint16_t pit_channel_2 = 0x42;
constexpr uint16_t pit_command = 0x43;
constexpr uint16_t speaker_control = 0x61;

// Channel 2 counting down from 65536 over and over (mode 2), its gate open, the speaker off.
void start_pit_channel_2() {
    auto control = static_cast<uint8_t>((pc::read_port(speaker_control) & ~0x02) | 0x01);
    pc::write_port(speaker_control, control);
    pc::write_port(pit_command, 0xB4);
    pc::write_port(pit_channel_2, 0);
    pc::write_port(pit_channel_2, 0);
}

uint16_t pit_channel_2_count() {
    pc::write_port(pit_command, 0x80);  // latch channel 2
    uint8_t low = pc::read_port(pit_channel_2);
    uint8_t high = pc::read_port(pit_channel_2);
    return static_cast<uint16_t>(high << 8 | low);
}

// The low word of the BIOS tick count at 0040:006Ch, advanced by the timer interrupt 18.2 times
// a second.
uint16_t bios_ticks() {
    uint16_t ticks;
    asm volatile(
        "pushw %%es\n\t"
        "pushw $0x40\n\t"
        "popw %%es\n\t"
        "movw %%es:0x6c, %0\n\t"
        "popw %%es"
        : "=r"(ticks));
    return ticks;
}

char* put_number(char* p, uint16_t n) {
    char digits[5];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n = static_cast<uint16_t>(n / 10);
    } while (n != 0);
    while (count != 0)
        *p++ = digits[--count];
    return p;
}

char* put_text(char* p, const char* text) {
    while (*text != '\0')
        *p++ = *text++;
    return p;
}

char report[64];

}  // namespace

extern "C" [[noreturn]] void timing_main() {
    using namespace intro;
    pc::mask_interrupts();
    pc::set_video_mode(pc::mode_13h);
    pc::set_dac_block(0, intro_colour_count, intro_colours);
    snapshot_palette();

    start_pit_channel_2();
    uint16_t start = bios_ticks();
    while (bios_ticks() == start) {
    }
    start = bios_ticks();
    uint16_t passes = 0;
    uint16_t late = 0;
    uint16_t first_late = 0;  // the pass whose work ran past the next retrace, counted from 1
    uint16_t pass_start = 0;
    do {
        scroll_step();
        for (uint16_t i = 0; i < cleared_strip_bytes; ++i) {
            pc::poke_screen(static_cast<uint16_t>(cleared_strip_offset + i), 0);
        }
        wait_retrace();
        uint16_t now = pit_channel_2_count();
        if (passes != 0 && static_cast<uint16_t>(pass_start - now) > late_counts) {
            if (late++ == 0) first_late = passes;
        }
        pass_start = now;
        spawn_stars();
        move_stars();
        static_cast<void>(pc::read_port(pc::keyboard_data_port));
        ++passes;
    } while (static_cast<uint16_t>(bios_ticks() - start) < timed_ticks);

    pc::set_video_mode(pc::mode_text);
    char* p = put_text(report, "passes ");
    p = put_number(p, passes);
    p = put_text(p, " ticks ");
    p = put_number(p, timed_ticks);
    p = put_text(p, " late ");
    p = put_number(p, late);
    p = put_text(p, " first-late ");
    p = put_number(p, first_late);
    put_text(p, "\r\n$");
    pc::display_string(report);
    pc::terminate(0);
}
