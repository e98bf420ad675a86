// Sixel graphics (xterm as a VT340, foot, mlterm, WezTerm, Windows Terminal, iTerm2): the
// frame's colours become the picture's colour registers, the picture is enlarged by whole
// factors (or, in a terminal smaller than 320 x 200 pixels, shrunk as the half blocks are:
// each pixel the brightest of those it covers), and each frame sends again only the cell rows
// whose pixels changed: in a terminal known to keep what a picture leaves out (sixel_habits.h),
// only the pixels that changed.
//
// The picture covers whole cells: black fills it out to the right of and below the frame, so
// that no cell is left partly covered (terminals show the rest of such a cell in a colour of
// their own).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture_encoder.h"
#include "pixel_fit.h"
#include "sixel_habits.h"

namespace host::terminal {

class SixelEncoder final : public PictureEncoder {
  public:
    explicit SixelEncoder(const SixelLimits& limits, const SixelHabits& habits = {})
        : limits_(limits), habits_(habits) {}
    void place(const TerminalGeometry& terminal) override;
    void encode(const virtual_pc::Frame& frame, std::string& out) override;

    // Where the frame is, in the terminal's pixels.
    const PixelFit& fit() const { return fit_; }
    // The picture's size in pixels, from the frame's top left corner: whole cells.
    int picture_width() const { return picture_width_; }
    int picture_height() const { return picture_height_; }

  private:
    // The palette entries of the frame as drawn (its screen, or the frame shrunk), row after
    // row: source_width_ x source_height_, each scale_x x scale_y pixels of the picture.
    const uint8_t* source(const virtual_pc::Frame& frame);
    void choose_registers(const virtual_pc::Frame& frame, const uint8_t* source);
    void keep_registers(const std::vector<Rgb>& colours);
    void append_strips(const uint8_t* source, int first, int count, bool all, std::string& out);

    SixelLimits limits_;
    SixelHabits habits_;
    TerminalGeometry terminal_;
    PixelFit fit_;
    int picture_width_ = 0, picture_height_ = 0;
    int source_width_ = 0, source_height_ = 0;
    int strips_ = 0;  // cell rows the picture spans
    bool redraw_ = true;
    std::vector<uint8_t> shrunk_;
    // The register each palette entry is drawn in; the last, black's, fills the picture out.
    static constexpr size_t fill = 256;
    std::array<uint8_t, 257> register_of_{};
    std::vector<std::array<uint8_t, 3>> registers_;  // their colours, in percent
    // Each source pixel's colour in percent (0 is black), this frame and as last sent.
    std::vector<uint32_t> colours_, last_colours_;
    std::vector<uint16_t> drawn_;                     // the registers of the rows being sent
    std::string band_as_they_are_, band_over_black_;  // a band drawn either way
};

}  // namespace host::terminal
