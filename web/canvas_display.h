// The picture on the page: each frame turned into RGBA and handed to the page, which draws the
// latest one into its canvas when the intro next waits for an animation frame.
#pragma once

#include <cstdint>

#include "display.h"

namespace web {

class CanvasDisplay final : public host::Display {
  public:
    void open() override;
    void present(const host::Frame& frame) override;
    void close() override;

  private:
    uint32_t rgba_[host::frame_pixels] = {};  // R, G, B, A bytes in memory order
    // What rgba_ was made from.
    uint8_t screen_[host::frame_pixels] = {};
    uint8_t dac_[host::frame_dac_bytes] = {};
    uint32_t colours_[256] = {};
    bool converted_ = false;
};

}  // namespace web
