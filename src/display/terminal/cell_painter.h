// Turns pictures into the bytes a terminal needs to show them: each cell is an
// upper or lower half block (or a blank or a full block) in the colours of its two pixels, and
// only the cells that changed since the last picture are written.
//
// Colour changes cost the most bytes, so the changed cells are written grouped by the colours
// they need, within a group each next the one the cursor reaches in the fewest bytes: the
// stars of one shade, then the next shade. A
// row whose picture moved left as a whole (the scrolling text) is shifted in the terminal.
//
// Colours go out as 24-bit colour codes, or as entries of the 256-colour palette for terminals
// without 24-bit colour (the pictures then hold only that palette's colours).
//
// In ASCII, a cell is a space or a '#': the two pixels of each cell must then be alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"

namespace host::terminal {

class CellPainter {
  public:
    explicit CellPainter(ColourCodes codes = ColourCodes::rgb, Glyphs glyphs = Glyphs::blocks);

    // The picture's place in the terminal. The next paint clears the screen and draws every cell.
    void place(const PictureFit& fit);

    // Appends to `out` what brings the terminal from the last picture painted to this one:
    // fit.width x fit.height pixels, row after row. With `changed` (a flag for each pixel),
    // only the cells of flagged pixels can differ from the last picture.
    void paint(const std::vector<Rgb>& pixels, std::string& out,
               const std::vector<uint8_t>* changed = nullptr);

  private:
    struct Cell {
        Rgb top, bottom;
        bool operator==(const Cell&) const = default;
    };
    // A colour as 0xRRGGBB; `any` where a glyph does not show that colour, or the pen's colour
    // is not known.
    using Colour = int32_t;
    static constexpr Colour any = -1;
    struct Form {
        std::string_view glyph;
        Colour fg, bg;
    };
    struct Change {
        Colour fg, bg;
        int index;  // row * width + column
    };

    void take_picture(const std::vector<Rgb>& pixels, const std::vector<uint8_t>* changed);
    void collect_changes();
    void draw_changes(std::string& out);
    bool on_the_way(int index) const;
    int nearby(int index) const;
    void draw_change(const Change& change, std::string& out);
    void shift_rows(const std::vector<uint8_t>& rows, std::string& out);
    void append_colour(std::string& out, Colour c) const;
    void set_black_background(std::string& out);
    Form form_of(const Cell& cell) const;
    std::string_view glyph_for_pen(const Cell& cell) const;
    void move_to(int index, std::string& out);
    // A cursor movement: the whole position, or a way for the row and one for the column.
    struct Move {
        enum Way : uint8_t { none, line_feeds, reverse_index, backspaces, relative, absolute };
        bool whole = true;
        Way row_way = none, column_way = none;
        int row = 0, column = 0;  // where to, from 1
        int down = 0, right = 0;  // from where the cursor is
        int cost = 0;             // bytes
    };
    Move plan_move(int from, int to) const;
    static void append_move(const Move& move, std::string& out);
    void draw(int index, std::string& out);

    ColourCodes codes_;
    std::string_view full_block_;  // a cell of one colour that is not black
    PictureFit fit_;
    std::vector<Cell> shown_;            // what the terminal shows
    std::vector<Cell> target_;           // what it is to show
    std::vector<uint8_t> to_draw_;       // this paint's cells still to be written
    std::vector<uint8_t> changed_rows_;  // rows of cells that may differ, this paint
    std::vector<Change> changes_;
    bool redraw_ = true;
    Colour fg_ = any, bg_ = any;  // the pen
    int cursor_ = -1;             // the cell index the cursor is on, -1 when not known
};

}  // namespace host::terminal
