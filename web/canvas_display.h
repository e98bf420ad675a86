// The picture on the page: each frame turned into RGBA and handed to the page, which draws the
// latest one into its canvas when the intro next waits for an animation frame.
#pragma once

#include <cstdint>

#include "video_out.h"

namespace web {

class CanvasDisplay final : public virtual_pc::Display {
  public:
    void open() override;
    void present(const virtual_pc::Frame& frame) override;
    void close() override;

  private:
    uint32_t rgba_[virtual_pc::frame_pixels] = {};  // R, G, B, A bytes in memory order
    // What rgba_ was made from.
    uint8_t screen_[virtual_pc::frame_pixels] = {};
    uint8_t dac_[virtual_pc::frame_dac_bytes] = {};
    uint32_t colours_[256] = {};
    bool converted_ = false;
};

}  // namespace web
