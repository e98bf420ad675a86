// The VGA's colour table: 256 registers of 6-bit R, G, B behind an index and a data port.
#pragma once

#include <cstdint>

namespace virtual_pc {

class Dac {
  public:
    static constexpr int registers = 256;
    static constexpr int bytes = registers * 3;

    // Port 3C8h written: the next data writes start at register `index`, component R.
    void set_write_index(uint8_t index);
    // Port 3C7h written: the next data reads start at register `index`, component R.
    void set_read_index(uint8_t index);
    // Port 3C9h: one component per access; after B the index moves on, wrapping 255 -> 0.
    void write_data(uint8_t value);
    uint8_t read_data();
    // Reading 3C8h gives the write index, reading 3C7h whether reads (3) or writes (0) are set up.
    uint8_t write_index() const { return write_index_; }
    uint8_t state() const { return reading_ ? 3 : 0; }

    // The registers directly, as the BIOS sets them.
    void set_register(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
    // 768 bytes, R, G, B of register 0 first.
    void load(const uint8_t* rgb);
    const uint8_t* registers_rgb() const { return rgb_; }

  private:
    uint8_t rgb_[bytes] = {};
    uint8_t write_index_ = 0;
    uint8_t read_index_ = 0;
    uint8_t component_ = 0;
    bool reading_ = false;
};

}  // namespace virtual_pc
