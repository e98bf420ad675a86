// The services of pc.h on the virtual PC. Video memory is reached directly, each byte poked
// noted for the next frame's display; everything else goes to the active machine.
#pragma once

#include "pc_bridge.h"

namespace pc {

inline void mask_interrupts() {
    virtual_pc::bridge::set_interrupt_flag(false);
}
inline void unmask_interrupts() {
    virtual_pc::bridge::set_interrupt_flag(true);
}
inline void set_video_mode(uint8_t mode) {
    virtual_pc::bridge::set_video_mode(mode);
}
inline void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
    virtual_pc::bridge::set_dac_block(first, count, rgb);
}
inline uint8_t read_port(uint16_t port) {
    return virtual_pc::bridge::read_port(port);
}
inline void write_port(uint16_t port, uint8_t value) {
    virtual_pc::bridge::write_port(port, value);
}
inline uint8_t peek_screen(uint16_t offset) {
    return virtual_pc::bridge::video_memory[offset];
}
// A byte poked is noted as changed without reading what it held: reading it would wait for
// memory at every star's spot, while the few bytes poked with the value they hold cost a
// display next to nothing.
inline void poke_screen(uint16_t offset, uint8_t value) {
    virtual_pc::bridge::video_memory[offset] = value;
    virtual_pc::bridge::changed_words[offset >> 6] |= uint64_t{1} << (offset & 63);
}
inline void move_screen(uint16_t dst, uint16_t src, uint16_t count) {
    virtual_pc::bridge::move_video_memory(dst, src, count);
}
inline void display_string(const char* text) {
    virtual_pc::bridge::display_string(text);
}
[[noreturn]] inline void terminate(uint8_t return_code) {
    virtual_pc::bridge::terminate(return_code);
}

}  // namespace pc
