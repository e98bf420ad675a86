// The terminal's size in cells and a cell's in pixels: as the terminal says it (TerminalSize),
// and as the picture is laid out for (TerminalGeometry), within what a real screen can be.
//
// The bounds hold for the sizes a terminal reports (its size in cells and pixels,
// its answers, the cell size they give). Beyond these, the picture is laid out for the bound:
// in the cells of the terminal's top left corner that stay within it.
//
// The largest screens made are 7680 x 4320 (8K) pixels; a terminal on one in a 4 x 6 pixel font
// is 1920 x 720 cells; the largest font that still gives a terminal of a few lines there is
// some hundreds of pixels tall. Within these bounds a frame in any mode is encoded in tens of
// megabytes at most, and in a fraction of the fade's time.
#pragma once

#include "terminal_query.h"

namespace host::terminal {

// As TIOCGWINSZ gives it (see terminal_size in terminal_io.h).
struct TerminalSize {
    int columns, rows;
    int width = 0, height = 0;  // pixels, 0 when the terminal does not say
};

// The terminal's size in character cells, and a cell's size in pixels (0 when not known).
struct TerminalGeometry {
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;
    bool operator==(const TerminalGeometry&) const = default;
};

inline constexpr int max_screen_pixels = 8192;  // across and down
inline constexpr int max_columns = 2000, max_rows = 1000;
inline constexpr int max_cell_pixels = 512;  // a cell's width and height

// `terminal` within the bounds: cells of at most max_cell_pixels (0 stays "not known"), no
// more columns and rows than the bounds and, where the cell's size is known, no more than
// max_screen_pixels take.
TerminalGeometry bounded(const TerminalGeometry& terminal);

// The cell's size from the terminal's size in pixels (TIOCGWINSZ), else from its answers (the
// cell's size, or the text area's), bounded; 0 x 0 pixels where none of them says.
TerminalGeometry geometry_from(const TerminalSize& size, const TerminalAbilities& answers);

}  // namespace host::terminal
