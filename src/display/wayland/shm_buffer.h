// A picture buffer in memory shared with the Wayland compositor (wl_shm), 32-bit XRGB.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>

#include "frame_painter.h"
#include "surface_size.h"

namespace host::wayland {

class ShmBuffer {
  public:
    // Empty, with `error` saying why, where the memory cannot be had.
    static std::unique_ptr<ShmBuffer> make(wl_shm* shm, Size size, std::string& error);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    uint8_t* pixels() const { return pixels_; }
    int stride() const { return size_.width * 4; }
    Size size() const { return size_; }

    // Attached to the window and not yet given back: the compositor may still read it, so
    // nothing may be drawn into it.
    bool busy() const { return busy_; }
    void attached() { busy_ = true; }

    HeldPicture held;

  private:
    ShmBuffer(wl_buffer* buffer, uint8_t* pixels, size_t bytes, Size size);
    static void on_release(void* data, wl_buffer* buffer);

    wl_buffer* buffer_;
    uint8_t* pixels_;
    size_t bytes_;
    Size size_;
    bool busy_ = false;
};

}  // namespace host::wayland
