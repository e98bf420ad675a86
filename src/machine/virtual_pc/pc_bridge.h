// The services of pc.h as the virtual PC answers them: plain functions that reach the machine
// made active last (VirtualPc::make_active).
#pragma once

#include <stdint.h>

namespace virtual_pc {

class VirtualPc;

namespace bridge {

extern VirtualPc* active;
extern uint8_t* video_memory;    // the active machine's 64 KiB
extern uint64_t* changed_words;  // where it notes the bytes changed (ScreenChanges)

void set_interrupt_flag(bool enabled);
void set_video_mode(uint8_t mode);
void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb);
uint8_t read_port(uint16_t port);
void write_port(uint16_t port, uint8_t value);
void move_video_memory(uint16_t dst, uint16_t src, uint16_t count);
void display_string(const char* text);
[[noreturn]] void terminate(uint8_t return_code);

}  // namespace bridge
}  // namespace virtual_pc
