// What the virtual PC's picture and console output are handed to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// The picture as it stands when a vertical retrace begins.
struct Frame {
    uint32_t number;        // 1 for the first retrace after mode 13h was set
    const uint8_t* screen;  // 320 x 200 palette indices, row after row
    const uint8_t* dac;     // 256 x R, G, B, 6 bits a component
};

inline constexpr int frame_width = 320;
inline constexpr int frame_height = 200;
inline constexpr int frame_pixels = frame_width * frame_height;
inline constexpr int frame_dac_bytes = 768;

// Mode 13h opens it, every retrace presents a frame, mode 03h closes it.
class Display {
  public:
    virtual ~Display() = default;
    virtual void open() {}
    virtual void present(const Frame& frame) = 0;
    virtual void close() {}
};

// Where the bytes printed through DOS go.
class Console {
  public:
    virtual ~Console() = default;
    virtual void write(const char* bytes, size_t count) = 0;
};

}  // namespace host
