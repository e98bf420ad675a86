#include "dac.h"

namespace virtual_pc {

namespace {
constexpr uint8_t six_bits = 0x3F;
}

void Dac::set_write_index(uint8_t index) {
    write_index_ = index;
    component_ = 0;
    reading_ = false;
}

void Dac::set_read_index(uint8_t index) {
    read_index_ = index;
    component_ = 0;
    reading_ = true;
}

void Dac::write_data(uint8_t value) {
    rgb_[write_index_ * 3 + component_] = value & six_bits;
    if (++component_ == 3) {
        component_ = 0;
        ++write_index_;
    }
}

uint8_t Dac::read_data() {
    uint8_t value = rgb_[read_index_ * 3 + component_];
    if (++component_ == 3) {
        component_ = 0;
        ++read_index_;
    }
    return value;
}

void Dac::set_register(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    rgb_[index * 3] = r & six_bits;
    rgb_[index * 3 + 1] = g & six_bits;
    rgb_[index * 3 + 2] = b & six_bits;
}

void Dac::load(const uint8_t* rgb) {
    for (int i = 0; i < bytes; ++i)
        rgb_[i] = rgb[i] & six_bits;
}

}  // namespace virtual_pc
