// Half blocks: two pixels to a character cell, in 24-bit or 256 colours. Or ASCII: a cell is
// one pixel, the brightest of the two it covers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cell_painter.h"
#include "picture_encoder.h"

namespace host::terminal {

class BlockEncoder final : public PictureEncoder {
  public:
    explicit BlockEncoder(ColourCodes codes, Glyphs glyphs = Glyphs::blocks)
        : codes_(codes), glyphs_(glyphs), cells_(codes, glyphs) {}
    void place(const TerminalGeometry& terminal) override;
    void encode(const virtual_pc::Frame& frame, std::string& out) override;

  private:
    ColourCodes codes_;
    Glyphs glyphs_;
    PictureFit fit_;
    CellPainter cells_;
    std::vector<Rgb> pixels_;
    std::vector<Rgb> cell_pixels_;         // in ASCII: a pixel to a cell
    bool scaled_ = false;                  // pixels_ holds the last frame, scaled for fit_
    std::vector<uint8_t> changed_;         // the pixels that this frame's changes reach
    std::vector<uint8_t> changed_halves_;  // in ASCII: those of each cell, as both its halves
    // In 256 colours: the palette's colour for each DAC entry, for the DAC as it last was.
    std::array<Rgb, 256> shown_{};
    std::vector<uint8_t> shown_for_;
};

}  // namespace host::terminal
