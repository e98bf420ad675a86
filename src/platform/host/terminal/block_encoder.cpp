#include "block_encoder.h"

#include <algorithm>

#include "colour_256.h"

namespace host::terminal {

void BlockEncoder::place(const TerminalGeometry& terminal) {
    fit_ = fit_picture(terminal.columns, terminal.rows);
    cells_.place(fit_);
}

void BlockEncoder::encode(const Frame& frame, std::string& out) {
    PictureFit scaled = fit_;
    if (glyphs_ == Glyphs::ascii) scaled.height = fit_.cell_rows();
    std::vector<Rgb>& pixels = glyphs_ == Glyphs::ascii ? cell_pixels_ : pixels_;
    if (codes_ == ColourCodes::rgb) {
        scale_frame(frame, scaled, pixels);
    } else {
        if (shown_for_.size() != frame_dac_bytes ||
            !std::equal(shown_for_.begin(), shown_for_.end(), frame.dac)) {
            for (size_t i = 0; i < shown_.size(); ++i)
                shown_[i] = colour_of_256(nearest_256(dac_colour(frame, static_cast<int>(i))));
            shown_for_.assign(frame.dac, frame.dac + frame_dac_bytes);
        }
        scale_frame(frame, scaled, pixels, &shown_);
    }
    if (glyphs_ == Glyphs::ascii) {
        // Each cell's pixel as both of its halves.
        const auto width = static_cast<size_t>(fit_.width);
        pixels_.resize(2 * cell_pixels_.size());
        for (size_t row = 0; row < static_cast<size_t>(fit_.cell_rows()); ++row) {
            auto from = cell_pixels_.begin() + static_cast<ptrdiff_t>(row * width);
            auto to = pixels_.begin() + static_cast<ptrdiff_t>(2 * row * width);
            std::copy_n(from, width, to);
            std::copy_n(from, width, to + static_cast<ptrdiff_t>(width));
        }
    }
    cells_.paint(pixels_, out);
}

}  // namespace host::terminal
