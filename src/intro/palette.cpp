#include "palette.h"

#include <pc.h>

#include "driver.h"

namespace intro {

PaletteImage saved_palette;

void snapshot_palette() {
    pc::mask_interrupts();
    pc::write_port(pc::dac_read_index_port, 0);
    for (uint16_t i = 0; i < palette_bytes; ++i) {
        saved_palette[i] = pc::read_port(pc::dac_data_port) & 0x3F;
    }
    pc::unmask_interrupts();
}

void fade_to_black() {
    pc::mask_interrupts();
    for (uint16_t step = 0; step < fade_steps; ++step) {
        for (uint16_t i = 0; i < palette_bytes; ++i) {
            if (saved_palette[i] != 0) --saved_palette[i];
        }
        wait_retrace();
        pc::write_port(pc::dac_write_index_port, 0);
        for (uint16_t i = 0; i < palette_bytes; ++i) {
            pc::write_port(pc::dac_data_port, saved_palette[i]);
        }
    }
    pc::unmask_interrupts();
}

}  // namespace intro
