// Half blocks: two pixels to a character cell, in 24-bit or 256 colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cell_painter.h"
#include "picture_encoder.h"

namespace host::terminal {

class BlockEncoder final : public PictureEncoder {
  public:
    explicit BlockEncoder(ColourCodes codes) : codes_(codes), cells_(codes) {}
    void place(const TerminalGeometry& terminal) override;
    void encode(const Frame& frame, std::string& out) override;

  private:
    ColourCodes codes_;
    PictureFit fit_;
    CellPainter cells_;
    std::vector<Rgb> pixels_;
    bool scaled_ = false;           // pixels_ holds the last frame, scaled for fit_
    std::vector<uint8_t> changed_;  // the pixels that this frame's changes reach
    // In 256 colours: the palette's colour for each DAC entry, for the DAC as it last was.
    std::array<Rgb, 256> shown_{};
    std::vector<uint8_t> shown_for_;
};

}  // namespace host::terminal
