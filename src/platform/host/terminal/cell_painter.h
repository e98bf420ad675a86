// Turns pictures into the bytes a 24-bit-colour terminal needs to show them: each cell is an
// upper or lower half block (or a blank or a full block) in the colours of its two pixels, and
// only the cells that changed since the last picture are written.
#pragma once

#include <string>
#include <vector>

#include "picture.h"

namespace host::terminal {

class CellPainter {
  public:
    // The picture's place in the terminal. The next paint clears the screen and draws every cell.
    void place(const PictureFit& fit);

    // Appends to `out` what brings the terminal from the last picture painted to this one:
    // fit.width x fit.height pixels, row after row.
    void paint(const std::vector<Rgb>& pixels, std::string& out);

  private:
    struct Cell {
        Rgb top, bottom;
        bool operator==(const Cell&) const = default;
    };
    struct Pen {
        Rgb colour;
        bool known = false;
    };
    void move_to(int row, int column, std::string& out);
    void draw(const Cell& cell, std::string& out);
    void finish_cell(int column);

    PictureFit fit_;
    std::vector<Cell> shown_;
    bool redraw_ = true;
    Pen foreground_, background_;
    int cursor_row_ = -1, cursor_column_ = -1;  // in the terminal, from 0; -1 unknown
};

}  // namespace host::terminal
