#include "sixel_encoder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "colour_256.h"
#include "control_sequences.h"

namespace host::terminal {

namespace {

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

int whole_cells(int pixels, int cell) {
    return (pixels + cell - 1) / cell * cell;
}

}  // namespace

void SixelEncoder::place(const TerminalGeometry& terminal) {
    terminal_ = terminal;
    fit_ = PixelFit{1, 1, 0, 0, 0, 0};
    picture_width_ = picture_height_ = source_width_ = source_height_ = strips_ = 0;
    redraw_ = true;
    const int cw = terminal.cell_width, ch = terminal.cell_height;
    if (cw <= 0 || ch <= 0) return;
    // The last row stays free: a picture that reaches it would scroll the screen. Filled out to
    // whole cells, the picture stays within the terminal's largest.
    int width = terminal.columns * cw;
    int height = (terminal.rows - 1) * ch;
    if (limits_.max_width > 0) width = std::min(width, limits_.max_width / cw * cw);
    if (limits_.max_height > 0) height = std::min(height, limits_.max_height / ch * ch);
    fit_ = fit_pixels(width, height);
    if (fit_.width <= 0) return;
    // A sixel picture starts at the top left corner of a cell: the picture is centred in the
    // cells as near as whole cells allow.
    fit_.left = std::max(0, (terminal.columns * cw - fit_.width) / 2 / cw * cw);
    fit_.top = std::max(0, ((terminal.rows - 1) * ch - fit_.height) / 2 / ch * ch);
    picture_width_ = whole_cells(fit_.width, cw);
    picture_height_ = whole_cells(fit_.height, ch);
    strips_ = picture_height_ / ch;
    source_width_ = fit_.shrunk() ? fit_.width : virtual_pc::frame_width;
    source_height_ = fit_.shrunk() ? fit_.height : virtual_pc::frame_height;
}

const uint8_t* SixelEncoder::source(const virtual_pc::Frame& frame) {
    if (!fit_.shrunk()) return frame.screen;
    shrink_frame(frame, fit_.width, fit_.height, shrunk_);
    return shrunk_.data();
}

// Each colour of the frame gets a register, the most used first; where there are more colours
// than registers, the rest are drawn in the nearest colour that has one.
void SixelEncoder::choose_registers(const virtual_pc::Frame& frame, const uint8_t* source) {
    uint64_t uses[257] = {};
    const auto each = static_cast<uint64_t>(fit_.scale_x * fit_.scale_y);
    for (size_t i = 0; i < static_cast<size_t>(source_width_ * source_height_); ++i)
        uses[source[i]] += each;
    uses[fill] = static_cast<uint64_t>(picture_width_ * picture_height_) -
                 static_cast<uint64_t>(fit_.width * fit_.height);
    uint16_t order[257];
    std::iota(order, order + 257, 0);
    std::stable_sort(order, order + 257, [&](uint16_t a, uint16_t b) { return uses[a] > uses[b]; });

    const size_t available = static_cast<size_t>(std::clamp(limits_.colour_registers, 2, 256));
    // Indices the frame does not use take the first colour, never one of an earlier frame's.
    register_of_.fill(0);
    std::vector<Rgb> colours;
    for (uint16_t index : order) {
        if (uses[index] == 0) break;
        Rgb c = index == fill ? Rgb{0, 0, 0} : dac_colour(frame, index);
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
    }
    keep_registers(colours);
}

// The colours keep the registers they had, so that a frame whose colours stay sends only what
// changed; a new colour takes a register whose colour this frame has no pixel of (so nothing
// left as it is on the screen shows it).
void SixelEncoder::keep_registers(const std::vector<Rgb>& colours) {
    auto percent = [](const Rgb& c) {
        auto p = [](uint8_t v) { return static_cast<uint8_t>((v * 100 + 127) / 255); };
        return std::array<uint8_t, 3>{p(c.r), p(c.g), p(c.b)};
    };
    std::vector<int> number(colours.size(), -1);
    std::vector<bool> taken(registers_.size(), false);
    for (size_t k = 0; k < colours.size(); ++k) {
        auto held = std::find(registers_.begin(), registers_.end(), percent(colours[k]));
        const auto r = static_cast<size_t>(held - registers_.begin());
        if (held != registers_.end() && !taken[r]) {
            number[k] = static_cast<int>(r);
            taken[r] = true;
        }
    }
    size_t free = 0;
    for (size_t k = 0; k < colours.size(); ++k) {
        if (number[k] >= 0) continue;
        while (free < taken.size() && taken[free])
            ++free;
        if (free == registers_.size()) {
            registers_.push_back(percent(colours[k]));
            taken.push_back(true);
        } else {
            registers_[free] = percent(colours[k]);
            taken[free] = true;
        }
        number[k] = static_cast<int>(free);
    }
    for (uint8_t& r : register_of_)
        r = static_cast<uint8_t>(number[r]);
}

void SixelEncoder::encode(const virtual_pc::Frame& frame, std::string& out) {
    if (picture_width_ <= 0 || picture_height_ <= 0) return;
    const uint8_t* drawn = source(frame);
    choose_registers(frame, drawn);
    if (redraw_) out += clear_in_black;
    const bool all = redraw_;

    // Each pixel's colour as sent (in percent), against the one it showed last.
    const auto row_bytes = static_cast<size_t>(source_width_);
    const size_t size = row_bytes * static_cast<size_t>(source_height_);
    colours_.resize(size);
    uint32_t colour_of[256];
    for (size_t index = 0; index < 256; ++index) {
        const auto& c = registers_[register_of_[index]];
        colour_of[index] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    for (size_t i = 0; i < size; ++i)
        colours_[i] = colour_of[drawn[i]];
    if (last_colours_.size() != size) last_colours_.assign(size, 0);
    // A cell row is sent again when any row of the frame it shows changed.
    const int cell_height = terminal_.cell_height;
    auto changed = [&](int strip) {
        if (all) return true;
        int first = std::min(source_height_, strip * cell_height / fit_.scale_y);
        int last =
            std::min(source_height_, ((strip + 1) * cell_height + fit_.scale_y - 1) / fit_.scale_y);
        return first < last &&
               !std::equal(
                   colours_.begin() +
                       static_cast<ptrdiff_t>(static_cast<size_t>(first) * row_bytes),
                   colours_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(last) * row_bytes),
                   last_colours_.begin() +
                       static_cast<ptrdiff_t>(static_cast<size_t>(first) * row_bytes));
    };
    for (int strip = 0; strip < strips_;) {
        if (!changed(strip)) {
            ++strip;
            continue;
        }
        int end = strip + 1;
        while (end < strips_ && changed(end))
            ++end;
        append_strips(drawn, strip, end - strip, all, out);
        strip = end;
    }

    last_colours_.swap(colours_);
    redraw_ = false;
}

// One sixel picture for cell rows first .. first + count - 1 of the picture, placed at the
// first of them. Every pixel that is not black is drawn; black only where the pixel was not
// black before (or with `all`, everywhere): the rest is left out (transparent, P2 = 1) and
// shows black either way, the terminal's own black background or the picture before it.
// Where the terminal keeps what a picture leaves out, only the pixels that changed are drawn.
void SixelEncoder::append_strips(const uint8_t* source, int first, int count, bool all,
                                 std::string& out) {
    const int cell_height = terminal_.cell_height;
    Strips strips;
    strips.top = first * cell_height;
    strips.height = count * cell_height;
    strips.source_first = std::min(source_height_, strips.top / fit_.scale_y);
    strips.all = all;
    const int source_end =
        std::min(source_height_, (strips.top + strips.height + fit_.scale_y - 1) / fit_.scale_y);

    append_cursor_to(out, (fit_.top + strips.top) / cell_height + 1,
                     fit_.left / terminal_.cell_width + 1);
    out += "\x1bP0;1;0q\"1;1;";
    append_number(out, picture_width_);
    out += ';';
    append_number(out, strips.height);
    bool defined[256] = {};
    mark_shown(source, strips, source_end, defined);
    append_registers(defined, out);

    const uint16_t black = register_of_[fill];
    int selected = -1;  // the colour register selected, which a band's end keeps
    for (int band_top = 0; band_top < strips.height; band_top += 6) {
        gather_band(strips, band_top, defined, band_, over_black_);
        // A band with nothing to draw as it is cannot be drawn shorter over black.
        band_over_black_.clear();
        int selected_over_black = black;
        const bool over_black =
            band_.left > 0 &&
            append_over_black(over_black_, selected, band_over_black_, selected_over_black);
        int selected_as_they_are = selected;
        band_as_they_are_.clear();
        append_passes(band_, band_.left, selected_as_they_are, band_as_they_are_);
        if (over_black && band_over_black_.size() < band_as_they_are_.size()) {
            out += band_over_black_;
            selected = selected_over_black;
        } else {
            out += band_as_they_are_;
            selected = selected_as_they_are;
        }
        if (band_top + 6 < strips.height) out += '-';
    }
    out += "\x1b\\";
    if (quirks_.may_add_a_border) append_border(first, count, out);
}

// The pixels drawn, at the source's own size, in their registers; those left out also flagged
// `may_be_drawn` (in their register, which shows them as they are). `defined`: the registers
// the picture draws in.
void SixelEncoder::mark_shown(const uint8_t* source, const Strips& strips, int source_end,
                              bool (&defined)[256]) {
    if (strips.all) defined[register_of_[fill]] = true;
    std::vector<uint16_t>& shown = drawn_;
    shown.resize(static_cast<size_t>(source_width_ * (source_end - strips.source_first)));
    const size_t first = static_cast<size_t>(strips.source_first * source_width_);
    const size_t end = static_cast<size_t>(source_end * source_width_);
    const uint32_t* now = colours_.data();
    const uint32_t* before = last_colours_.data();
    uint16_t* to = shown.data() - first;
    if (strips.all) {
        for (size_t i = first; i < end; ++i) {
            const uint16_t r = register_of_[source[i]];
            to[i] = r;
            defined[r] = true;
        }
        return;
    }
    const bool keeps = quirks_.keeps_what_is_left_out;
    for (size_t i = first; i < end; ++i) {
        const uint16_t r = register_of_[source[i]];
        const bool left_out = keeps ? now[i] == before[i] : (now[i] | before[i]) == 0;
        to[i] = left_out ? static_cast<uint16_t>(r | may_be_drawn) : r;
        if (!left_out) defined[r] = true;
    }
}

// The picture's colour registers: those it draws in, each defined in percent.
void SixelEncoder::append_registers(const bool (&defined)[256], std::string& out) const {
    for (size_t r = 0; r < registers_.size(); ++r) {
        if (!defined[r]) continue;
        out += '#';
        append_number(out, static_cast<int>(r));
        out += ";2;";
        append_number(out, registers_[r][0]);
        out += ';';
        append_number(out, registers_[r][1]);
        out += ';';
        append_number(out, registers_[r][2]);
    }
}

// A band of six rows (or fewer, at the bottom), worked out at the source's own width: a
// column of the source is scale_x columns of the picture, and one more column, as wide as it
// takes, fills the picture out in black (`none` where it is left out).
void SixelEncoder::gather_band(const Strips& strips, int band_top, const bool (&defined)[256],
                               Band& band, Band& over_black) const {
    const uint16_t filling = strips.all ? register_of_[fill] : none;
    band.rows = std::min(6, strips.height - band_top);
    band.columns = source_width_ + (picture_width_ > fit_.width ? 1 : 0);
    band.left = 0;
    // The band's rows as the runs of them that show one row of the source (each enlarged
    // scale_y times) or fill the picture out.
    Run runs[6];
    int count = 0;
    for (int y = 0; y < band.rows; ++y) {
        const int row = strips.top + band_top + y;
        const uint16_t* from =
            row < fit_.height
                ? drawn_.data() + static_cast<size_t>((row / fit_.scale_y - strips.source_first) *
                                                      source_width_)
                : nullptr;
        if (count > 0 && runs[count - 1].from == from) {
            runs[count - 1].bits = static_cast<uint8_t>(runs[count - 1].bits | 1 << y);
        } else {
            runs[count++] = {from, static_cast<uint8_t>(1 << y)};
        }
    }
    // Over black: the same but black, every sixel to be drawn, in colours the picture defines.
    over_black.rows = band.rows;
    over_black.columns = band.columns;
    over_black.left = 0;
    const uint16_t black = register_of_[fill];
    over_black.drawable = defined[black];
    const auto all_rows = static_cast<uint8_t>((1 << band.rows) - 1);
    uint16_t values[6];
    for (int x = 0; x < source_width_; ++x) {
        values[0] = runs[0].from ? runs[0].from[x] : filling;
        bool alike = true;  // most columns show one colour (mostly black) down the band
        for (int i = 1; i < count; ++i) {
            values[i] = runs[i].from ? runs[i].from[x] : filling;
            alike = alike && values[i] == values[0];
        }
        const uint16_t v = values[0];
        if (!alike) {
            gather_column(x, values, count, runs, defined, band, over_black);
        } else if (v == none) {
            band.counts[x] = over_black.counts[x] = 0;
        } else {  // one sixel of all the rows
            const bool drawn = !(v & may_be_drawn);
            const auto r = static_cast<uint16_t>(v & 0xFF);
            band.sixels[x][0] = {r, drawn ? all_rows : uint8_t{0}, all_rows};
            band.counts[x] = 1;
            band.left += drawn;
            over_black.drawable = over_black.drawable && defined[r];
            over_black.counts[x] = r != black;
            over_black.sixels[x][0] = {r, all_rows, all_rows};
            over_black.left += r != black;
        }
    }
    if (band.columns > source_width_) {  // the column that fills the picture out
        values[0] = filling;
        gather_column(source_width_, values, 1, runs, defined, band, over_black);
    }
}

// Column x of the band from its `count` values (the runs' from the top, or one for them all).
void SixelEncoder::gather_column(int x, const uint16_t* values, int count, const Run* runs,
                                 const bool (&defined)[256], Band& band, Band& over_black) const {
    const auto all_rows = static_cast<uint8_t>((1 << band.rows) - 1);
    const uint16_t black = register_of_[fill];
    uint8_t n = 0;
    for (int i = 0; i < count; ++i) {
        const uint16_t v = values[i];
        if (v == none) continue;
        const auto r = static_cast<uint16_t>(v & 0xFF);
        uint8_t k = 0;
        while (k < n && band.sixels[x][k].colour != r)
            ++k;
        if (k == n) band.sixels[x][n++] = {r, 0, 0};
        const uint8_t bits = count == 1 ? all_rows : runs[i].bits;
        if (!(v & may_be_drawn)) {
            band.left += band.sixels[x][k].bits == 0;
            band.sixels[x][k].bits |= bits;
        }
        band.sixels[x][k].can |= bits;
    }
    band.counts[x] = n;
    uint8_t m = 0;
    for (uint8_t k = 0; k < n; ++k) {
        const Sixel& sixel = band.sixels[x][k];
        over_black.drawable = over_black.drawable && defined[sixel.colour];
        if (sixel.colour != black) over_black.sixels[x][m++] = {sixel.colour, sixel.can, sixel.can};
    }
    over_black.counts[x] = m;
    over_black.left += m;
}

uint8_t SixelEncoder::Band::can_draw(int x, int colour) const {
    for (uint8_t i = 0; i < counts[x]; ++i)
        if (sixels[x][i].colour == colour) return sixels[x][i].can;
    return 0;
}

// Each pass across the band draws a colour in each column that still has one (the colour
// being drawn where it can), switching colours on the way; the next pass begins at the band's
// left edge again. A run of one sixel goes on through the columns where it draws only what
// they show already, when that is shorter.
void SixelEncoder::append_passes(Band& band, int left_to_draw, int& chosen, std::string& to) const {
    const int fill_width = picture_width_ - fit_.width;
    auto width_of = [&](int column) { return column < source_width_ ? fit_.scale_x : fill_width; };
    // The width of the columns after `x` and before `end`.
    auto width_between = [&](int x, int end) {
        const int source = std::max(0, std::min(end, source_width_) - (x + 1));
        return source * fit_.scale_x + (x < source_width_ && source_width_ < end ? fill_width : 0);
    };
    // For each column, the next one with something to draw as the passes begin (the passes
    // only draw things away): a run that cannot go on through the columns passed over (most of
    // a band) skips to it.
    int16_t next[virtual_pc::frame_width + 2];
    for (int x = band.columns - 1, drawn = band.columns; x >= 0; --x) {
        next[x] = static_cast<int16_t>(drawn);
        for (int i = 0; i < band.counts[x]; ++i)
            if (band.sixels[x][i].bits) drawn = x;
    }
    for (bool first_pass = true; left_to_draw > 0; first_pass = false) {
        if (!first_pass) to += '$';
        int run = 0, run_colour = -1;  // the run waiting to be written, in pixels
        uint8_t must = 0, may = 0;     // the rows it draws, and those it may draw
        int gap = 0;                   // columns passed over since, in pixels
        uint8_t gap_may = 0;           // the rows the run may draw through them
        for (int x = 0; x < band.columns; ++x) {
            int k = -1;
            for (int i = 0; i < band.counts[x]; ++i) {
                if (band.sixels[x][i].bits && (k < 0 || band.sixels[x][i].colour == run_colour))
                    k = i;
            }
            if (k < 0) {
                const uint8_t can = band.can_draw(x, run_colour);
                gap_may = gap == 0 ? can : static_cast<uint8_t>(gap_may & can);
                gap += width_of(x);
                if (gap_may == 0) {  // nothing to draw before the next such column
                    gap += width_between(x, next[x]);
                    x = next[x] - 1;
                }
                continue;
            }
            Sixel& sixel = band.sixels[x][k];
            const uint8_t need = sixel.bits;
            sixel.bits = 0;
            --left_to_draw;
            if (run > 0 && sixel.colour == run_colour) {
                const auto m = static_cast<uint8_t>(must | need);
                const auto can = static_cast<uint8_t>(may & sixel.can & (gap ? gap_may : 0x3F));
                if ((m & ~can) == 0) {
                    run += gap + width_of(x);
                    gap = 0;
                    must = m;
                    may = can;
                    continue;
                }
            }
            append_run(to, static_cast<char>('?' + must), run);
            append_run(to, '?', gap);
            gap = 0;
            if (sixel.colour != chosen) {
                to += '#';
                append_number(to, sixel.colour);
                chosen = sixel.colour;
            }
            run_colour = sixel.colour;
            must = need;
            may = sixel.can;
            run = width_of(x);
        }
        append_run(to, static_cast<char>('?' + must), run);
    }
}

// The band drawn over black: black across the whole band first, then every pixel of the band
// that is not black, those left out too, in colours this picture defines; false where it
// cannot be (black, or one of those colours, is not defined). `band` is as gather_band made it
// for that; `selected` the register selected before it, `chosen` the one selected after it.
bool SixelEncoder::append_over_black(Band& band, int selected, std::string& to, int& chosen) const {
    if (!band.drawable) return false;
    const uint16_t black = register_of_[fill];
    if (selected != black) {
        to += '#';
        append_number(to, black);
    }
    append_run(to, static_cast<char>('?' + (1 << band.rows) - 1), picture_width_);
    if (band.left > 0) to += '$';
    chosen = black;
    append_passes(band, band.left, chosen, to);
    return true;
}

// Some terminals (Konsole) give a picture one cell more across and down than it covers, and
// show those cells in a background of their own: they are written black again, with blanks in
// the pen's background, which is black.
void SixelEncoder::append_border(int first, int count, std::string& out) const {
    const int column = fit_.left / terminal_.cell_width + picture_width_ / terminal_.cell_width;
    const int row = (fit_.top + first * terminal_.cell_height) / terminal_.cell_height;
    const bool last = first + count == strips_;
    if (column < terminal_.columns) {
        for (int r = row; r < row + count; ++r) {
            append_cursor_to(out, r + 1, column + 1);
            out += ' ';
        }
    }
    if (last && row + count < terminal_.rows) {
        const int left = fit_.left / terminal_.cell_width;
        append_cursor_to(out, row + count + 1, left + 1);
        out.append(static_cast<size_t>(std::min(column + 1, terminal_.columns) - left), ' ');
    }
}

}  // namespace host::terminal
