#include "kitty_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base64.h"
#include "control_sequences.h"
#include "indexed_png.h"

namespace host::terminal {

namespace {

// The protocol's limit for the base64 text of one command.
constexpr size_t chunk_size = 4096;

// The fewest cells from `first` on that reach `end` pixels and are a whole number of `scale`
// pixels long; 0 when they would run past `limit` cells.
int cells_for(int first, int end, int cell, int scale, int limit) {
    for (int count = (end + cell - 1) / cell - first; first + count <= limit; ++count) {
        if (count * cell % scale == 0) return count;
    }
    return 0;
}

}  // namespace

KittyLayout lay_out_kitty(const TerminalGeometry& terminal) {
    KittyLayout layout;
    const int cw = terminal.cell_width, ch = terminal.cell_height;
    if (cw <= 0 || ch <= 0 || terminal.columns <= 0 || terminal.rows <= 0) return layout;
    PixelFit fit = fit_pixels(terminal.columns * cw, terminal.rows * ch);
    if (fit.shrunk()) {
        // The cells nearest to the 4:3 area, at least one; the picture is theirs in pixels.
        layout.columns = std::clamp((fit.width + cw / 2) / cw, 1, terminal.columns);
        layout.rows = std::clamp((fit.height + ch / 2) / ch, 1, terminal.rows);
        layout.column = (terminal.columns - layout.columns) / 2;
        layout.row = (terminal.rows - layout.rows) / 2;
        layout.width = layout.columns * cw;
        layout.height = layout.rows * ch;
        layout.fit = {1, 1, layout.width, layout.height, layout.column * cw, layout.row * ch};
        layout.shrunk = true;
        return layout;
    }
    // Smaller factors, where the cells do not come out whole multiples; at 1 they always do.
    for (;;) {
        layout.column = fit.left / cw;
        layout.row = fit.top / ch;
        layout.columns =
            cells_for(layout.column, fit.left + fit.width, cw, fit.scale_x, terminal.columns);
        layout.rows = cells_for(layout.row, fit.top + fit.height, ch, fit.scale_y, terminal.rows);
        if ((layout.columns > 0 && layout.rows > 0) || (fit.scale_x == 1 && fit.scale_y == 1)) {
            break;
        }
        int left = fit.left + fit.width / 2, top = fit.top + fit.height / 2;  // the centre
        fit.scale_x = std::max(1, fit.scale_x - 1);
        fit.scale_y = std::max(1, fit.scale_y - 1);
        fit.width = fit.scale_x * virtual_pc::frame_width;
        fit.height = fit.scale_y * virtual_pc::frame_height;
        fit.left = left - fit.width / 2;
        fit.top = top - fit.height / 2;
    }
    layout.columns = std::max(layout.columns, 1);
    layout.rows = std::max(layout.rows, 1);
    layout.width = layout.columns * cw / fit.scale_x;
    layout.height = layout.rows * ch / fit.scale_y;
    layout.frame_x = std::clamp((fit.left - layout.column * cw) / fit.scale_x, 0,
                                std::max(0, layout.width - virtual_pc::frame_width));
    layout.frame_y = std::clamp((fit.top - layout.row * ch) / fit.scale_y, 0,
                                std::max(0, layout.height - virtual_pc::frame_height));
    fit.left = layout.column * cw + layout.frame_x * fit.scale_x;
    fit.top = layout.row * ch + layout.frame_y * fit.scale_y;
    layout.fit = fit;
    return layout;
}

void KittyEncoder::place(const TerminalGeometry& terminal) {
    layout_ = lay_out_kitty(terminal);
    clear_ = true;
}

void KittyEncoder::encode(const virtual_pc::Frame& frame, std::string& out) {
    if (layout_.width <= 0 || layout_.height <= 0) return;
    if (clear_) {
        out += clear_in_black;
        clear_ = false;
    }
    // The cursor to the first cell; there it stays.
    append_cursor_to(out, layout_.row + 1, layout_.column + 1);
    const std::string keys =
        "a=T,q=2,C=1,i=" + std::to_string(kitty_image_id) +
        ",p=1,s=" + std::to_string(layout_.width) + ",v=" + std::to_string(layout_.height) +
        ",c=" + std::to_string(layout_.columns) + ",r=" + std::to_string(layout_.rows);
    // Through shared memory, the picture as it is: only its object's name goes to the terminal.
    if (shared_) {
        fill_rgb(frame);
        const std::string name = shared_->share(rgb_.data(), rgb_.size());
        if (!name.empty()) {
            out += "\x1b_G" + keys + ",f=24,t=s,S=" + std::to_string(rgb_.size()) + ';';
            append_base64(out, reinterpret_cast<const uint8_t*>(name.data()), name.size());
            out += "\x1b\\";
            return;
        }
        shared_.reset();  // none can be made: the pictures go through the terminal from now on
    }
    if (fill_indices(frame) &&
        png_writer_.write(layout_.width, layout_.height, rows_, palette_, png_)) {
        append_payload(keys + ",f=100", png_, out);
        return;
    }
    // More colours than a palette holds (256 and the margin's black), or zlib failed: in
    // 24-bit colour, compressed where that is shorter.
    fill_rgb(frame);
    uLongf packed_size = compressBound(static_cast<uLong>(rgb_.size()));
    png_.resize(packed_size);
    if (compress2(png_.data(), &packed_size, rgb_.data(), static_cast<uLong>(rgb_.size()),
                  kitty_compression_level) == Z_OK &&
        packed_size < rgb_.size()) {
        png_.resize(packed_size);
        append_payload(keys + ",f=24,o=z", png_, out);
    } else {
        append_payload(keys + ",f=24", rgb_, out);
    }
}

// The palette entries of the picture (the frame shrunk, or in its margin).
const uint8_t* KittyEncoder::picture_source(const virtual_pc::Frame& frame) {
    if (!layout_.shrunk) return frame.screen;
    shrink_frame(frame, layout_.width, layout_.height, shrunk_);
    return shrunk_.data();
}

// The picture in 24-bit colour, row after row.
void KittyEncoder::fill_rgb(const virtual_pc::Frame& frame) {
    const int width = layout_.width, height = layout_.height;
    rgb_.assign(3 * static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    uint8_t colour[256][3];
    for (int i = 0; i < 256; ++i) {
        Rgb c = dac_colour(frame, i);
        colour[i][0] = c.r;
        colour[i][1] = c.g;
        colour[i][2] = c.b;
    }
    const uint8_t* source = picture_source(frame);
    if (layout_.shrunk) {
        for (size_t i = 0; i < shrunk_.size(); ++i)
            std::memcpy(rgb_.data() + 3 * i, colour[source[i]], 3);
        return;
    }
    // The frame in its margin.
    for (int y = 0; y < virtual_pc::frame_height; ++y) {
        uint8_t* out_row = rgb_.data() + 3 * (static_cast<size_t>(layout_.frame_y + y) *
                                                  static_cast<size_t>(width) +
                                              static_cast<size_t>(layout_.frame_x));
        const uint8_t* row = source + y * virtual_pc::frame_width;
        for (int x = 0; x < virtual_pc::frame_width; ++x, out_row += 3)
            std::memcpy(out_row, colour[row[x]], 3);
    }
}

// The picture as PNG's rows of indices into palette_, which holds only the colours the frame
// shows, each once (and black for the margin); false where they are more than 256.
bool KittyEncoder::fill_indices(const virtual_pc::Frame& frame) {
    const uint8_t* source = picture_source(frame);
    const int source_width = layout_.shrunk ? layout_.width : virtual_pc::frame_width;
    const int source_height = layout_.shrunk ? layout_.height : virtual_pc::frame_height;
    const size_t pixels = static_cast<size_t>(source_width) * static_cast<size_t>(source_height);
    bool used[256] = {};
    for (size_t i = 0; i < pixels; ++i)
        used[source[i]] = true;
    palette_.clear();
    auto entry_of = [&](Rgb c) {
        for (size_t k = 0; k < palette_.size(); ++k)
            if (palette_[k] == c) return static_cast<int>(k);
        palette_.push_back(c);
        return static_cast<int>(palette_.size() - 1);
    };
    uint8_t entry[256] = {};
    for (int i = 0; i < 256; ++i)
        if (used[i]) entry[i] = static_cast<uint8_t>(entry_of(dac_colour(frame, i)));
    const int margin = entry_of(Rgb{0, 0, 0});
    if (palette_.size() > 256) return false;
    const auto black = static_cast<uint8_t>(margin);

    const auto row_bytes = static_cast<size_t>(layout_.width) + 1;  // the filter byte first
    rows_.assign(row_bytes * static_cast<size_t>(layout_.height), black);
    for (int y = 0; y < layout_.height; ++y)
        rows_[static_cast<size_t>(y) * row_bytes] = 0;  // no filter
    const int left = layout_.shrunk ? 0 : layout_.frame_x;
    const int top = layout_.shrunk ? 0 : layout_.frame_y;
    for (int y = 0; y < source_height; ++y) {
        uint8_t* to =
            rows_.data() + static_cast<size_t>(top + y) * row_bytes + 1 + static_cast<size_t>(left);
        const uint8_t* from = source + static_cast<size_t>(y) * static_cast<size_t>(source_width);
        for (int x = 0; x < source_width; ++x)
            to[x] = entry[from[x]];
    }
    return true;
}

// The picture's data through the terminal in base64, in chunks of the protocol's largest.
void KittyEncoder::append_payload(const std::string& keys, const std::vector<uint8_t>& data,
                                  std::string& out) {
    text_.clear();
    append_base64(text_, data.data(), data.size());
    for (size_t at = 0; at < text_.size(); at += chunk_size) {
        out += "\x1b_G";
        if (at == 0) out += keys + ',';
        out += at + chunk_size >= text_.size() ? "m=0;" : "m=1;";
        out.append(text_, at, std::min(chunk_size, text_.size() - at));
        out += "\x1b\\";
    }
}

}  // namespace host::terminal
