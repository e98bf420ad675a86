#include "block_encoder.h"

#include <algorithm>

#include "colour_256.h"

namespace host::terminal {

namespace {

// In ASCII, each cell's row of values as both of its halves.
template <typename T>
void both_halves(const std::vector<T>& cells, int width, int rows, std::vector<T>& halves) {
    const auto w = static_cast<size_t>(width);
    halves.resize(2 * cells.size());
    for (size_t row = 0; row < static_cast<size_t>(rows); ++row) {
        auto from = cells.begin() + static_cast<ptrdiff_t>(row * w);
        auto to = halves.begin() + static_cast<ptrdiff_t>(2 * row * w);
        std::copy_n(from, w, to);
        std::copy_n(from, w, to + static_cast<ptrdiff_t>(w));
    }
}

}  // namespace

void BlockEncoder::place(const TerminalGeometry& terminal) {
    fit_ = fit_picture(terminal.columns, terminal.rows);
    cells_.place(fit_);
    scaled_ = false;
}

void BlockEncoder::encode(const virtual_pc::Frame& frame, std::string& out) {
    PictureFit scaled = fit_;
    if (glyphs_ == Glyphs::ascii) scaled.height = fit_.cell_rows();
    std::vector<Rgb>& pixels = glyphs_ == Glyphs::ascii ? cell_pixels_ : pixels_;
    // Where not all of the picture changed since the last frame, only the pixels its changes
    // reach are scaled and compared anew.
    const std::vector<uint8_t>* only = nullptr;
    if (scaled_ && !frame.changes.all()) {
        flag_changed_pixels(frame.changes, scaled, changed_);
        only = &changed_;
    }
    scaled_ = true;
    if (codes_ == ColourCodes::rgb) {
        scale_frame(frame, scaled, pixels, nullptr, only);
    } else {
        if (shown_for_.size() != virtual_pc::frame_dac_bytes ||
            !std::equal(shown_for_.begin(), shown_for_.end(), frame.dac)) {
            for (size_t i = 0; i < shown_.size(); ++i)
                shown_[i] = colour_of_256(nearest_256(dac_colour(frame, static_cast<int>(i))));
            shown_for_.assign(frame.dac, frame.dac + virtual_pc::frame_dac_bytes);
            only = nullptr;  // every colour may be another
        }
        scale_frame(frame, scaled, pixels, &shown_, only);
    }
    if (glyphs_ == Glyphs::ascii) {
        both_halves(cell_pixels_, fit_.width, fit_.cell_rows(), pixels_);
        if (only) {
            both_halves(changed_, fit_.width, fit_.cell_rows(), changed_halves_);
            only = &changed_halves_;
        }
    }
    cells_.paint(pixels_, out, only);
}

}  // namespace host::terminal
