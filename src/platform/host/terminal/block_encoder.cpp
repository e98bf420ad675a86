#include "block_encoder.h"

#include <algorithm>

#include "colour_256.h"

namespace host::terminal {

void BlockEncoder::place(const TerminalGeometry& terminal) {
    fit_ = fit_picture(terminal.columns, terminal.rows);
    cells_.place(fit_);
}

void BlockEncoder::encode(const Frame& frame, std::string& out) {
    if (codes_ == ColourCodes::rgb) {
        scale_frame(frame, fit_, pixels_);
    } else {
        if (shown_for_.size() != frame_dac_bytes ||
            !std::equal(shown_for_.begin(), shown_for_.end(), frame.dac)) {
            for (size_t i = 0; i < shown_.size(); ++i)
                shown_[i] = colour_of_256(nearest_256(dac_colour(frame, static_cast<int>(i))));
            shown_for_.assign(frame.dac, frame.dac + frame_dac_bytes);
        }
        scale_frame(frame, fit_, pixels_, &shown_);
    }
    cells_.paint(pixels_, out);
}

}  // namespace host::terminal
