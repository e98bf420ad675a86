// Sixel graphics (xterm as a VT340, foot, mlterm, WezTerm, Windows Terminal, iTerm2): the
// frame's colours become the picture's colour registers, the picture is enlarged by whole
// factors (or, in a terminal smaller than 320 x 200 pixels, shrunk as the half blocks are:
// each pixel the brightest of those it covers), and each frame sends again only the cell rows
// whose pixels changed: in a terminal known to keep what a picture leaves out (terminal_quirks.h),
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
#include "terminal_quirks.h"

namespace host::terminal {

class SixelEncoder final : public PictureEncoder {
  public:
    explicit SixelEncoder(const SixelLimits& limits, const TerminalQuirks& quirks = {})
        : limits_(limits), quirks_(quirks) {}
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

    // The cell rows one picture covers.
    struct Strips {
        int top = 0, height = 0;  // in the picture's pixels
        int source_first = 0;     // the first row of the source they show
        bool all = false;         // drawn whole, nothing left out
    };
    // In drawn_: a register that is left out where the picture covers it, and the black that
    // fills the picture out where it is left out.
    static constexpr uint16_t none = 256, may_be_drawn = 512;
    // Each column's colours in a band of six rows: the rows each is to be drawn in (`bits`,
    // until drawn) and those it may be drawn in (`can`: those and the rows left out that show
    // that colour already).
    struct Sixel {
        uint16_t colour;
        uint8_t bits, can;
    };
    struct Band {
        int rows = 0, columns = 0;
        int left = 0;          // sixels still to be drawn
        bool drawable = true;  // every colour in it is defined (over black)
        Sixel sixels[virtual_pc::frame_width + 1][6];
        uint8_t counts[virtual_pc::frame_width + 1];
        // The rows of column x that `colour` may be drawn in.
        uint8_t can_draw(int x, int colour) const;
    };
    void mark_shown(const uint8_t* source, const Strips& strips, int source_end,
                    bool (&defined)[256]);
    void append_registers(const bool (&defined)[256], std::string& out) const;
    // Rows of a band that show one row of the source: their bits, and where they come from
    // (nullptr: they fill the picture out).
    struct Run {
        const uint16_t* from;
        uint8_t bits;
    };
    void gather_band(const Strips& strips, int band_top, const bool (&defined)[256], Band& band,
                     Band& over_black) const;
    void gather_column(int x, const uint16_t* values, int count, const Run* runs,
                       const bool (&defined)[256], Band& band, Band& over_black) const;
    void append_passes(Band& band, int left_to_draw, int& chosen, std::string& to) const;
    bool append_over_black(Band& band, int selected, std::string& to, int& chosen) const;
    void append_border(int first, int count, std::string& out) const;

    SixelLimits limits_;
    TerminalQuirks quirks_;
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
    Band band_, over_black_;                          // a band as gathered, and to be
                                                      // drawn over black
    std::string band_as_they_are_, band_over_black_;  // a band drawn either way
};

}  // namespace host::terminal
