#include "cell_painter.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "colour_256.h"
#include "control_sequences.h"

namespace host::terminal {

namespace {

constexpr std::string_view blank = " ";
constexpr std::string_view upper_half = "\xE2\x96\x80";  // U+2580
constexpr std::string_view lower_half = "\xE2\x96\x84";  // U+2584
constexpr std::string_view full_block = "\xE2\x96\x88";  // U+2588
// In ASCII, the one character for a lit cell: dense enough to show the text's strokes.
constexpr std::string_view ascii_lit = "#";

// Skipping this many cells costs no more bytes than writing them again with the pen as it is.
constexpr int max_rewritten_gap = 3;
// Backspaces, a byte each, move the cursor left by this many cells for less than ESC [ n D.
constexpr int max_backspaces = 3;
// Cells drawn on the way to a change, at most, to its left.
constexpr int max_drawn_on_the_way = 3;
// Changes of one pen beyond this many are drawn in reading order, not each time the nearest.
constexpr size_t max_ordered_changes = 256;
// A row is shifted by up to this many cells, when that leaves at least so many more cells
// as they are to show.
constexpr int max_shift = 3;
constexpr int min_cells_kept_by_shift = 8;

int32_t pack(const Rgb& c) {
    return c.r << 16 | c.g << 8 | c.b;
}

}  // namespace

CellPainter::CellPainter(ColourCodes codes, Glyphs glyphs)
    : codes_(codes), full_block_(glyphs == Glyphs::ascii ? ascii_lit : full_block) {}

void CellPainter::append_colour(std::string& out, Colour c) const {
    if (codes_ == ColourCodes::palette_256) {
        out += ";5;";
        Rgb rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                static_cast<uint8_t>(c)};
        append_number(out, nearest_256(rgb));
        return;
    }
    out += ";2;";
    append_number(out, c >> 16);
    out += ';';
    append_number(out, (c >> 8) & 0xFF);
    out += ';';
    append_number(out, c & 0xFF);
}

void CellPainter::set_black_background(std::string& out) {
    out += "\x1b[48";
    append_colour(out, 0);
    out += 'm';
    bg_ = 0;
}

void CellPainter::place(const PictureFit& fit) {
    fit_ = fit;
    size_t cells = static_cast<size_t>(fit.width) * static_cast<size_t>(fit.cell_rows());
    shown_.assign(cells, Cell{});
    target_.assign(cells, Cell{});
    to_draw_.assign(cells, 0);
    redraw_ = true;
}

// Black is the background almost everywhere, so the forms keep it as the background colour.
CellPainter::Form CellPainter::form_of(const Cell& cell) const {
    const Rgb black{0, 0, 0};
    if (cell.top == cell.bottom) {
        if (cell.top == black) return {blank, any, 0};
        return {full_block_, pack(cell.top), any};
    }
    if (cell.bottom == black) return {upper_half, pack(cell.top), 0};
    if (cell.top == black) return {lower_half, pack(cell.bottom), 0};
    // Either way round, so that both arrangements of two colours share their pen.
    Colour top = pack(cell.top), bottom = pack(cell.bottom);
    if (top > bottom) return {upper_half, top, bottom};
    return {lower_half, bottom, top};
}

// The glyph that shows the cell with the pen as it is, if there is one.
std::string_view CellPainter::glyph_for_pen(const Cell& cell) const {
    Colour top = pack(cell.top), bottom = pack(cell.bottom);
    if (top == bottom) {
        if (bg_ == top) return blank;
        if (fg_ == top) return full_block_;
    } else {
        if (fg_ == top && bg_ == bottom) return upper_half;
        if (fg_ == bottom && bg_ == top) return lower_half;
    }
    return {};
}

void CellPainter::paint(const std::vector<Rgb>& pixels, std::string& out,
                        const std::vector<uint8_t>* changed) {
    if (redraw_) {
        // Black where the picture does not reach, on terminals that clear in the current colour.
        out += "\x1b[0;48";
        append_colour(out, 0);
        out += "m\x1b[2J";
        bg_ = 0;
        fg_ = any;
        cursor_ = -1;
    }
    take_picture(pixels, changed);
    if (!redraw_) shift_rows(changed_rows_, out);
    collect_changes();
    redraw_ = false;
    draw_changes(out);
}

// The cells of the rows that may differ, as they are to show.
void CellPainter::take_picture(const std::vector<Rgb>& pixels,
                               const std::vector<uint8_t>* changed) {
    const int width = fit_.width;
    const auto w = static_cast<size_t>(width);
    changed_rows_.assign(static_cast<size_t>(fit_.cell_rows()), 1);
    for (int row = 0; row < fit_.cell_rows(); ++row) {
        const size_t first = 2 * static_cast<size_t>(row) * w;
        if (changed && !redraw_) {
            const uint8_t* flags = changed->data() + first;
            changed_rows_[static_cast<size_t>(row)] =
                std::find(flags, flags + 2 * w, 1) != flags + 2 * w;
            if (!changed_rows_[static_cast<size_t>(row)]) continue;  // as it was
        }
        const Rgb* top = pixels.data() + first;
        const Rgb* bottom = top + width;
        for (int column = 0; column < width; ++column)
            target_[static_cast<size_t>(row * width + column)] = {top[column], bottom[column]};
    }
}

// The cells to write, grouped by the pen that draws them, blanks last: most are drawn on the
// way to the stars beside them (see draw_change).
void CellPainter::collect_changes() {
    const auto w = static_cast<size_t>(fit_.width);
    changes_.clear();
    for (size_t index = 0; index < target_.size(); ++index) {
        const Cell& cell = target_[index];
        if (!redraw_ && !to_draw_[index] && (!changed_rows_[index / w] || cell == shown_[index])) {
            continue;
        }
        Form form = form_of(cell);
        changes_.push_back({form.fg, form.bg, static_cast<int>(index)});
        to_draw_[index] = 1;
    }
    std::sort(changes_.begin(), changes_.end(), [](const Change& a, const Change& b) {
        const bool a_blank = a.fg == any, b_blank = b.fg == any;
        return std::tie(a_blank, a.fg, a.bg, a.index) < std::tie(b_blank, b.fg, b.bg, b.index);
    });
}

// Within the changes that one pen draws (the same colours, or a background that is any), each
// next is the one the cursor reaches in the fewest bytes; in reading order where many share a
// pen, as when the picture is drawn whole.
void CellPainter::draw_changes(std::string& out) {
    for (size_t group = 0; group < changes_.size();) {
        size_t end = group + 1;
        Colour bg = changes_[group].bg;
        for (; end < changes_.size() && changes_[end].fg == changes_[group].fg; ++end) {
            if (bg != any && changes_[end].bg != bg) break;
            bg = changes_[end].bg;
        }
        const bool nearest_first = end - group <= max_ordered_changes;
        for (size_t next = group; next < end; ++next) {
            int best_cost = std::numeric_limits<int>::max();
            for (size_t i = next; i < end && nearest_first; ++i) {
                if (!to_draw_[static_cast<size_t>(changes_[i].index)]) continue;
                const int cost = plan_move(cursor_, changes_[i].index).cost;
                if (cost < best_cost) {
                    std::swap(changes_[next], changes_[i]);
                    best_cost = cost;
                }
            }
            if (to_draw_[static_cast<size_t>(changes_[next].index)])
                draw_change(changes_[next], out);
        }
        group = end;
    }
}

// A cell still to be drawn that the pen shows as it is (mostly the blanks a star left beside,
// above or below where it is now): drawn on the way to a change next to it, for a byte and a
// short movement instead of a longer one of its own.
bool CellPainter::on_the_way(int index) const {
    return to_draw_[static_cast<size_t>(index)] &&
           !glyph_for_pen(target_[static_cast<size_t>(index)]).empty();
}

// Such a cell in the rows just above and below `index`, near it; -1 where there is none.
int CellPainter::nearby(int index) const {
    const int width = fit_.width, rows = fit_.cell_rows();
    const int row = index / width, column = index % width;
    for (int r : {row + 1, row - 1}) {
        for (int c = column - 1; r >= 0 && r < rows && c <= column + 1; ++c) {
            if (c >= 0 && c < width && on_the_way(r * width + c)) return r * width + c;
        }
    }
    return -1;
}

// The change, with the cells on the way to its left, right, above and below it.
void CellPainter::draw_change(const Change& change, std::string& out) {
    const int width = fit_.width;
    int first = change.index;
    const int row_start = first - first % width;
    while (first > row_start && change.index - first < max_drawn_on_the_way &&
           on_the_way(first - 1))
        --first;
    move_to(first, out);
    int last = change.index;
    while (cursor_ >= first && cursor_ <= change.index)
        draw(cursor_, out);
    for (int next = change.index + 1; cursor_ == next && on_the_way(next); ++next)
        draw(last = next, out);
    // And those above and below.
    for (int near = nearby(last); near >= 0; near = nearby(last)) {
        move_to(near, out);
        draw(last = near, out);
    }
}

// Deleting characters at the start of a row moves the rest of it left, the margin included;
// what comes in at the picture's right edge is drawn afresh.
void CellPainter::shift_rows(const std::vector<uint8_t>& rows, std::string& out) {
    const int width = fit_.width;
    for (int row = 0; row < fit_.cell_rows(); ++row) {
        if (!rows[static_cast<size_t>(row)]) continue;  // the picture is as it was there
        Cell* shown = shown_.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        const Cell* target = target_.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        auto kept = [&](int shift) {
            int same = 0;
            for (int column = 0; column + shift < width; ++column)
                same += target[column] == shown[column + shift];
            return same;
        };
        int best_shift = 0, best_kept = kept(0) + min_cells_kept_by_shift - 1;
        for (int shift = 1; shift <= max_shift && shift < width; ++shift) {
            int k = kept(shift);
            if (k > best_kept) {
                best_kept = k;
                best_shift = shift;
            }
        }
        if (best_shift == 0) continue;

        int first = row * width;
        move_to(first, out);
        // Blanks come in at the terminal's edge in the background colour.
        if (bg_ != 0) set_black_background(out);
        append_count(out, best_shift, 'P');
        std::copy(shown + best_shift, shown + width, shown);
        for (int column = width - best_shift; column < width; ++column)
            to_draw_[static_cast<size_t>(first + column)] = 1;
    }
}

void CellPainter::move_to(int index, std::string& out) {
    if (index == cursor_) return;
    const int width = fit_.width;
    if (cursor_ >= 0 && cursor_ / width == index / width && index > cursor_ &&
        index - cursor_ <= max_rewritten_gap) {
        // Writing the cells in between again may be shorter than skipping them.
        size_t bytes = 0;
        bool possible = true;
        for (int i = cursor_; i < index && possible; ++i) {
            std::string_view glyph = glyph_for_pen(target_[static_cast<size_t>(i)]);
            possible = !glyph.empty();
            bytes += glyph.size();
        }
        if (possible && bytes <= (index - cursor_ == 1 ? 3u : 4u)) {
            while (cursor_ < index)
                draw(cursor_, out);
            return;
        }
    }
    append_move(plan_move(cursor_, index), out);
    cursor_ = index;
}

// The shortest of the cursor movements that reach the cell: absolute, or relative to where
// the cursor is (line feeds, backspaces, up, down, forward, back, to a column).
CellPainter::Move CellPainter::plan_move(int from, int to) const {
    const int width = fit_.width;
    Move move;
    move.row = fit_.top + to / width + 1;
    move.column = fit_.left + to % width + 1;  // from 1
    const int absolute = cursor_to_bytes(move.row, move.column);
    move.cost = absolute;
    if (from < 0) return move;
    const int from_row = fit_.top + from / width + 1, from_column = fit_.left + from % width + 1;
    move.down = move.row - from_row;
    move.right = move.column - from_column;
    const int down = move.down, right = move.right;

    int column_cost = 0;
    if (right < 0 && -right <= max_backspaces) {
        move.column_way = Move::backspaces;
        column_cost = -right;
    } else if (right != 0) {
        move.column_way = Move::relative;
        column_cost = count_bytes(std::abs(right));
        if (3 + digits(move.column) < column_cost) {
            move.column_way = Move::absolute;
            column_cost = 3 + digits(move.column);
        }
    }
    int row_cost = 0;
    if (down != 0) {
        move.row_way = Move::relative;
        row_cost = count_bytes(std::abs(down));
        if (down > 0 && down < row_cost) {
            move.row_way = Move::line_feeds;
            row_cost = down;
        }
        // ESC M, a line up, scrolls the screen only where the cursor is on its top row: a
        // row above the cursor is never that.
        if (down == -1) {
            move.row_way = Move::reverse_index;
            row_cost = 2;
        }
        if (3 + digits(move.row) < row_cost) {
            move.row_way = Move::absolute;
            row_cost = 3 + digits(move.row);
        }
    }
    if (row_cost + column_cost < absolute) {
        move.whole = false;
        move.cost = row_cost + column_cost;
    }
    return move;
}

void CellPainter::append_move(const Move& move, std::string& out) {
    if (move.whole) {
        append_cursor_to(out, move.row, move.column);
        return;
    }
    switch (move.row_way) {
        case Move::line_feeds:
            out.append(static_cast<size_t>(move.down), '\n');
            break;
        case Move::reverse_index:
            out += "\x1bM";
            break;
        case Move::relative:
            append_count(out, std::abs(move.down), move.down > 0 ? 'B' : 'A');
            break;
        case Move::absolute:
            append_control(out, move.row, 'd');
            break;
        default:
            break;
    }
    switch (move.column_way) {
        case Move::backspaces:
            out.append(static_cast<size_t>(-move.right), '\b');
            break;
        case Move::relative:
            append_count(out, std::abs(move.right), move.right > 0 ? 'C' : 'D');
            break;
        case Move::absolute:
            append_control(out, move.column, 'G');
            break;
        default:
            break;
    }
}

// Draws the cell under the cursor and moves the cursor on.
void CellPainter::draw(int index, std::string& out) {
    const Cell& cell = target_[static_cast<size_t>(index)];
    std::string_view glyph = glyph_for_pen(cell);
    if (glyph.empty()) {
        Form form = form_of(cell);
        bool set_fg = form.fg != any && form.fg != fg_;
        bool set_bg = form.bg != any && form.bg != bg_;
        out += "\x1b[";
        if (set_fg) {
            out += "38";
            append_colour(out, form.fg);
            fg_ = form.fg;
        }
        if (set_bg) {
            out += set_fg ? ";48" : "48";
            append_colour(out, form.bg);
            bg_ = form.bg;
        }
        out += 'm';
        glyph = form.glyph;
    }
    out += glyph;
    shown_[static_cast<size_t>(index)] = cell;
    to_draw_[static_cast<size_t>(index)] = 0;
    // At the picture's right edge, which may be the terminal's, the cursor waits to wrap; the
    // next cell is on another row and positioned afresh anyway.
    cursor_ = (index + 1) % fit_.width == 0 ? -1 : index + 1;
}

}  // namespace host::terminal
