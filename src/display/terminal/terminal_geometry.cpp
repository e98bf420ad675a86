#include "terminal_geometry.h"

#include <algorithm>

namespace host::terminal {

namespace {

// The cells of `cell` pixels that fit across `count`, within the bounds.
int cells_within(int count, int cell, int max_cells) {
    count = std::clamp(count, 0, max_cells);
    return cell > 0 ? std::min(count, max_screen_pixels / cell) : count;
}

}  // namespace

TerminalGeometry bounded(const TerminalGeometry& terminal) {
    TerminalGeometry g;
    g.cell_width = std::clamp(terminal.cell_width, 0, max_cell_pixels);
    g.cell_height = std::clamp(terminal.cell_height, 0, max_cell_pixels);
    if (g.cell_width == 0 || g.cell_height == 0) g.cell_width = g.cell_height = 0;
    g.columns = cells_within(terminal.columns, g.cell_width, max_columns);
    g.rows = cells_within(terminal.rows, g.cell_height, max_rows);
    return g;
}

TerminalGeometry geometry_from(const TerminalSize& size, const TerminalAbilities& answers) {
    TerminalGeometry g{size.columns, size.rows, 0, 0};
    if (size.columns <= 0 || size.rows <= 0) return bounded(g);
    if (size.width > 0 && size.height > 0) {
        g.cell_width = size.width / size.columns;
        g.cell_height = size.height / size.rows;
    } else if (answers.cell_width > 0 && answers.cell_height > 0) {
        g.cell_width = answers.cell_width;
        g.cell_height = answers.cell_height;
    } else if (answers.text_width > 0 && answers.text_height > 0) {
        g.cell_width = answers.text_width / size.columns;
        g.cell_height = answers.text_height / size.rows;
    }
    return bounded(g);
}

}  // namespace host::terminal
