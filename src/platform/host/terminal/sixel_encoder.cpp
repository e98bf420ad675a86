#include "sixel_encoder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "colour_256.h"

namespace host::terminal {

namespace {

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// `count` sixels of the same bits; repeated as they are where that is no longer.
void append_run(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        append_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<size_t>(count), sixel);
    }
}
}  // namespace

void SixelEncoder::place(const TerminalGeometry& terminal) {
    terminal_ = terminal;
    // The last row stays free: a picture that reaches it would scroll the screen.
    int width = terminal.columns * terminal.cell_width;
    int height = (terminal.rows - 1) * terminal.cell_height;
    if (limits_.max_width > 0) width = std::min(width, limits_.max_width);
    if (limits_.max_height > 0) height = std::min(height, limits_.max_height);
    fit_ = fit_pixels(width, height);
    // A sixel picture starts at the top left corner of a cell: the picture is centred in the
    // cells as near as whole cells allow.
    if (terminal.cell_width > 0 && terminal.cell_height > 0) {
        fit_.left = (terminal.columns * terminal.cell_width - fit_.width) / 2 /
                    terminal.cell_width * terminal.cell_width;
        fit_.top = ((terminal.rows - 1) * terminal.cell_height - fit_.height) / 2 /
                   terminal.cell_height * terminal.cell_height;
        fit_.left = std::max(fit_.left, 0);
        fit_.top = std::max(fit_.top, 0);
        strips_ = (fit_.height + terminal.cell_height - 1) / terminal.cell_height;
    }
    redraw_ = true;
}

// Each colour of the frame gets a register, the most used first; where there are more colours
// than registers, the rest are drawn in the nearest colour that has one.
void SixelEncoder::choose_registers(const Frame& frame) {
    uint32_t uses[256] = {};
    for (int i = 0; i < frame_pixels; ++i)
        ++uses[frame.screen[i]];
    uint8_t order[256];
    std::iota(order, order + 256, 0);
    std::stable_sort(order, order + 256, [&](uint8_t a, uint8_t b) { return uses[a] > uses[b]; });

    const size_t available = static_cast<size_t>(std::clamp(limits_.colour_registers, 2, 256));
    registers_.clear();
    std::vector<Rgb> colours;
    for (uint8_t index : order) {
        if (uses[index] == 0) break;
        Rgb c = dac_colour(frame, index);
        auto same = std::find(colours.begin(), colours.end(), c);
        if (same != colours.end()) {
            register_of_[index] = static_cast<uint8_t>(same - colours.begin());
            continue;
        }
        if (colours.size() == available) {
            size_t best = 0;
            for (size_t r = 1; r < colours.size(); ++r)
                if (luma_distance(c, colours[r]) < luma_distance(c, colours[best])) best = r;
            register_of_[index] = static_cast<uint8_t>(best);
            continue;
        }
        register_of_[index] = static_cast<uint8_t>(colours.size());
        colours.push_back(c);
        auto percent = [](uint8_t v) { return static_cast<uint8_t>((v * 100 + 127) / 255); };
        registers_.push_back({percent(c.r), percent(c.g), percent(c.b)});
    }
}

void SixelEncoder::encode(const Frame& frame, std::string& out) {
    if (terminal_.cell_width <= 0 || terminal_.cell_height <= 0) return;
    choose_registers(frame);
    if (redraw_) out += "\x1b[0;48;2;0;0;0m\x1b[2J";
    const bool all = redraw_ || registers_ != last_registers_ || register_of_ != last_register_of_;

    // A cell row is sent again when any frame row it shows changed.
    const int cell_height = terminal_.cell_height;
    auto changed = [&](int strip) {
        if (all) return true;
        int first = strip * cell_height / fit_.scale_y;
        int last =
            std::min(frame_height, ((strip + 1) * cell_height + fit_.scale_y - 1) / fit_.scale_y);
        return std::memcmp(frame.screen + first * frame_width,
                           last_screen_.data() + first * frame_width,
                           static_cast<size_t>((last - first) * frame_width)) != 0;
    };
    for (int strip = 0; strip < strips_;) {
        if (!changed(strip)) {
            ++strip;
            continue;
        }
        int end = strip + 1;
        while (end < strips_ && changed(end))
            ++end;
        append_strips(frame, strip, end - strip, out);
        strip = end;
    }

    last_screen_.assign(frame.screen, frame.screen + frame_pixels);
    last_registers_ = registers_;
    last_register_of_ = register_of_;
    redraw_ = false;
}

// One sixel picture for cell rows first .. first + count - 1 of the picture, placed at the
// first of them. Pixels that no register sets stay as they are (below the last row).
void SixelEncoder::append_strips(const Frame& frame, int first, int count, std::string& out) const {
    const int cell_height = terminal_.cell_height;
    const int top = first * cell_height;
    const int height = std::min(fit_.height, (first + count) * cell_height) - top;

    out += "\x1b[";
    append_number(out, (fit_.top + top) / cell_height + 1);
    out += ';';
    append_number(out, fit_.left / terminal_.cell_width + 1);
    out += "H\x1bP0;1;0q\"1;1;";
    append_number(out, fit_.width);
    out += ';';
    append_number(out, height);
    for (size_t r = 0; r < registers_.size(); ++r) {
        out += '#';
        append_number(out, static_cast<int>(r));
        out += ";2;";
        append_number(out, registers_[r][0]);
        out += ';';
        append_number(out, registers_[r][1]);
        out += ';';
        append_number(out, registers_[r][2]);
    }

    // Each band of six rows, worked out at the frame's own width: a column of the frame is
    // scale_x columns of the picture.
    uint8_t band[6][frame_width];
    uint8_t bits[frame_width];
    for (int band_top = 0; band_top < height; band_top += 6) {
        int rows = std::min(6, height - band_top);
        bool used[256] = {};
        for (int y = 0; y < rows; ++y) {
            const uint8_t* source =
                frame.screen + (top + band_top + y) / fit_.scale_y * frame_width;
            for (int x = 0; x < frame_width; ++x) {
                band[y][x] = register_of_[source[x]];
                used[band[y][x]] = true;
            }
        }
        bool first_colour = true;
        for (size_t r = 0; r < registers_.size(); ++r) {
            if (!used[r]) continue;
            int last_set = -1;
            for (int x = 0; x < frame_width; ++x) {
                uint8_t b = 0;
                for (int y = 0; y < rows; ++y)
                    b |= static_cast<uint8_t>((band[y][x] == r) << y);
                bits[x] = b;
                if (b) last_set = x;
            }
            if (!first_colour) out += '$';
            first_colour = false;
            out += '#';
            append_number(out, static_cast<int>(r));
            for (int x = 0; x <= last_set;) {
                int run = 1;
                while (x + run <= last_set && bits[x + run] == bits[x])
                    ++run;
                append_run(out, static_cast<char>('?' + bits[x]), run * fit_.scale_x);
                x += run;
            }
        }
        if (band_top + 6 < height) out += '-';
    }
    out += "\x1b\\";
}

}  // namespace host::terminal
