#include "block_encoder.h"

#include <algorithm>

#include "colour_256.h"

namespace host::terminal {

void BlockEncoder::place(const TerminalGeometry& terminal) {
    fit_ = fit_picture(terminal.columns, terminal.rows);
    cells_.place(fit_);
    scaled_ = false;
}

void BlockEncoder::encode(const Frame& frame, std::string& out) {
    // Where the frame says what changed since the last one, only the pixels those changes
    // reach are scaled and compared anew.
    const std::vector<uint8_t>* only = nullptr;
    if (scaled_ && frame.changes && !frame.changes->all()) {
        flag_changed_pixels(*frame.changes, fit_, changed_);
        only = &changed_;
    }
    scaled_ = true;
    if (codes_ == ColourCodes::rgb) {
        scale_frame(frame, fit_, pixels_, nullptr, only);
    } else {
        if (shown_for_.size() != frame_dac_bytes ||
            !std::equal(shown_for_.begin(), shown_for_.end(), frame.dac)) {
            for (size_t i = 0; i < shown_.size(); ++i)
                shown_[i] = colour_of_256(nearest_256(dac_colour(frame, static_cast<int>(i))));
            shown_for_.assign(frame.dac, frame.dac + frame_dac_bytes);
            only = nullptr;  // every colour may be another
        }
        scale_frame(frame, fit_, pixels_, &shown_, only);
    }
    cells_.paint(pixels_, out, only);
}

}  // namespace host::terminal
