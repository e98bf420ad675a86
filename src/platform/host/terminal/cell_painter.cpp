#include "cell_painter.h"

#include <charconv>

namespace host::terminal {

namespace {

constexpr std::string_view upper_half = "\xE2\x96\x80";  // U+2580
constexpr std::string_view lower_half = "\xE2\x96\x84";  // U+2584
constexpr std::string_view full_block = "\xE2\x96\x88";  // U+2588

void append_number(std::string& out, int n) {
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

void append_colour(std::string& out, const Rgb& c) {
    out += ";2;";
    append_number(out, c.r);
    out += ';';
    append_number(out, c.g);
    out += ';';
    append_number(out, c.b);
}

}  // namespace

void CellPainter::place(const PictureFit& fit) {
    fit_ = fit;
    shown_.assign(static_cast<size_t>(fit.width) * static_cast<size_t>(fit.cell_rows()), Cell{});
    redraw_ = true;
}

void CellPainter::paint(const std::vector<Rgb>& pixels, std::string& out) {
    if (redraw_) {
        // Black where the picture does not reach, on terminals that clear in the current colour.
        out += "\x1b[0;48;2;0;0;0m\x1b[2J";
        foreground_ = {};
        background_ = {Rgb{0, 0, 0}, true};
        cursor_row_ = cursor_column_ = -1;
    }
    const auto width = static_cast<size_t>(fit_.width);
    for (int row = 0; row < fit_.cell_rows(); ++row) {
        const Rgb* top = pixels.data() + 2 * static_cast<size_t>(row) * width;
        const Rgb* bottom = top + width;
        Cell* shown = shown_.data() + static_cast<size_t>(row) * width;
        for (int column = 0; column < fit_.width; ++column) {
            Cell cell{top[column], bottom[column]};
            if (!redraw_ && cell == shown[column]) continue;
            move_to(fit_.top + row, fit_.left + column, out);
            draw(cell, out);
            shown[column] = cell;
            finish_cell(fit_.left + column);
        }
    }
    redraw_ = false;
}

void CellPainter::move_to(int row, int column, std::string& out) {
    if (row == cursor_row_ && column == cursor_column_) return;
    out += "\x1b[";
    if (row == cursor_row_ && column > cursor_column_) {
        // Forward along the row: shorter than a full position.
        if (column - cursor_column_ > 1) append_number(out, column - cursor_column_);
        out += 'C';
    } else {
        append_number(out, row + 1);
        out += ';';
        append_number(out, column + 1);
        out += 'H';
    }
    cursor_row_ = row;
    cursor_column_ = column;
}

// Of the glyphs that show the cell, the one needing the fewest colour changes.
void CellPainter::draw(const Cell& cell, std::string& out) {
    auto needs = [](const Pen& pen, const Rgb& c) { return !pen.known || !(pen.colour == c); };
    struct Way {
        std::string_view glyph;
        const Rgb* fg;  // nullptr: the glyph shows no foreground
        const Rgb* bg;
    };
    Way ways[2];
    if (cell.top == cell.bottom) {
        ways[0] = {" ", nullptr, &cell.top};
        ways[1] = {full_block, &cell.top, nullptr};
    } else {
        ways[0] = {upper_half, &cell.top, &cell.bottom};
        ways[1] = {lower_half, &cell.bottom, &cell.top};
    }
    auto cost = [&](const Way& w) {
        int changes = (w.fg && needs(foreground_, *w.fg)) + (w.bg && needs(background_, *w.bg));
        return changes * 16 + static_cast<int>(w.glyph.size());
    };
    const Way& way = cost(ways[1]) < cost(ways[0]) ? ways[1] : ways[0];

    bool set_fg = way.fg && needs(foreground_, *way.fg);
    bool set_bg = way.bg && needs(background_, *way.bg);
    if (set_fg || set_bg) {
        out += "\x1b[";
        if (set_fg) {
            out += "38";
            append_colour(out, *way.fg);
            foreground_ = {*way.fg, true};
        }
        if (set_bg) {
            out += set_fg ? ";48" : "48";
            append_colour(out, *way.bg);
            background_ = {*way.bg, true};
        }
        out += 'm';
    }
    out += way.glyph;
}

void CellPainter::finish_cell(int column) {
    // The picture's last column may be the terminal's, where the cursor waits to wrap; any
    // cell after it is on another row and positioned afresh anyway.
    if (column == fit_.left + fit_.width - 1) {
        cursor_row_ = cursor_column_ = -1;
    } else {
        ++cursor_column_;
    }
}

}  // namespace host::terminal
