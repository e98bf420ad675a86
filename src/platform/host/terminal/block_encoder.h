// Half blocks: two pixels to a character cell, in 24-bit or 256 colours.
#pragma once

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
};

}  // namespace host::terminal
