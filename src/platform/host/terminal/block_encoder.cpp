#include "block_encoder.h"

namespace host::terminal {

void BlockEncoder::place(const TerminalGeometry& terminal) {
    fit_ = fit_picture(terminal.columns, terminal.rows);
    cells_.place(fit_);
}

void BlockEncoder::encode(const Frame& frame, std::string& out) {
    scale_frame(frame, fit_, pixels_, codes_);
    cells_.paint(pixels_, out);
}

}  // namespace host::terminal
