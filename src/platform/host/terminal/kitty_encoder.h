// kitty's graphics protocol (kitty, WezTerm, Ghostty, Konsole): each frame is sent whole as one
// picture in 24-bit colour, enlarged by whole factors and compressed with zlib, under the same
// image and placement number each time, so that it replaces the last without flicker and no
// pictures pile up in the terminal.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_encoder.h"
#include "pixel_fit.h"

namespace host::terminal {

class KittyEncoder final : public PictureEncoder {
  public:
    void place(const TerminalGeometry& terminal) override;
    void encode(const Frame& frame, std::string& out) override;

  private:
    TerminalGeometry terminal_;
    PixelFit fit_;
    bool clear_ = true;
    std::vector<uint8_t> rgb_, packed_;
};

// The picture's number in the terminal.
inline constexpr int kitty_image_id = 1;

}  // namespace host::terminal
