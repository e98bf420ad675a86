#include "driver.h"

#include <pc.h>

#include "palette.h"
#include "scroller.h"
#include "starfield.h"

namespace intro {

void wait_retrace() {
    while (pc::read_port(pc::input_status_port) & pc::vertical_retrace_bit) {
    }
    while (!(pc::read_port(pc::input_status_port) & pc::vertical_retrace_bit)) {
    }
}

void intro_main() {
    pc::mask_interrupts();
    pc::set_video_mode(pc::mode_13h);
    pc::set_dac_block(0, intro_colour_count, intro_colours);
    snapshot_palette();

    // Scrolling happens while the previous picture is shown; the stars are erased and plotted
    // just after the retrace has begun.
    do {
        scroll_step();
        for (uint16_t i = 0; i < cleared_strip_bytes; ++i) {
            pc::poke_screen(cleared_strip_offset + i, 0);
        }
        wait_retrace();
        spawn_stars();
        move_stars();
    } while (pc::read_port(pc::keyboard_data_port) != esc_make_code);

    fade_to_black();
    pc::set_video_mode(pc::mode_text);
    pc::display_string(exit_message);
    pc::terminate(0);
}

}  // namespace intro
