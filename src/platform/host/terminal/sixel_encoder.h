// Sixel graphics (xterm as a VT340, foot, mlterm, WezTerm, Windows Terminal, iTerm2): the
// frame's colours become the picture's colour registers, the picture is enlarged by whole
// factors, and each frame sends again only the cell rows whose pixels changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture_encoder.h"
#include "pixel_fit.h"

namespace host::terminal {

class SixelEncoder final : public PictureEncoder {
  public:
    explicit SixelEncoder(const SixelLimits& limits) : limits_(limits) {}
    void place(const TerminalGeometry& terminal) override;
    void encode(const Frame& frame, std::string& out) override;

    // Where the picture is, in the terminal's pixels.
    const PixelFit& fit() const { return fit_; }

  private:
    void choose_registers(const Frame& frame);
    void append_strips(const Frame& frame, int first, int count, std::string& out) const;

    SixelLimits limits_;
    TerminalGeometry terminal_;
    PixelFit fit_;
    int strips_ = 0;  // cell rows the picture spans
    bool redraw_ = true;
    std::array<uint8_t, 256> register_of_{};         // the register each palette entry is drawn in
    std::vector<std::array<uint8_t, 3>> registers_;  // their colours, in percent
    std::vector<uint8_t> last_screen_;
    std::vector<std::array<uint8_t, 3>> last_registers_;
    std::array<uint8_t, 256> last_register_of_{};
};

}  // namespace host::terminal
