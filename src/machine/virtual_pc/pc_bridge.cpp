#include "pc_bridge.h"

#include "virtual_pc.h"

namespace virtual_pc::bridge {

VirtualPc* active = nullptr;
uint8_t* video_memory = nullptr;
uint64_t* changed_words = nullptr;

void set_interrupt_flag(bool enabled) {
    active->set_interrupt_flag(enabled);
}
void set_video_mode(uint8_t mode) {
    active->set_video_mode(mode);
}
void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
    active->set_dac_block(first, count, rgb);
}
uint8_t read_port(uint16_t port) {
    return active->read_port(port);
}
void write_port(uint16_t port, uint8_t value) {
    active->write_port(port, value);
}
void move_video_memory(uint16_t dst, uint16_t src, uint16_t count) {
    active->move_video_memory(dst, src, count);
}
void display_string(const char* text) {
    active->display_string(text);
}
void terminate(uint8_t return_code) {
    active->terminate(return_code);
}

}  // namespace virtual_pc::bridge
