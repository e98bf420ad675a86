// The terminal's size from what it says, within what a real screen can be.
#include <gtest/gtest.h>

#include <string>

#include "terminal_geometry.h"

namespace {

using host::terminal::geometry_from;
using host::terminal::TerminalAbilities;
using host::terminal::TerminalGeometry;
using host::terminal::TerminalSize;

// Answers giving only the size of one cell; the text area keeps its defaults.
TerminalAbilities cell(int width, int height) {
    TerminalAbilities a;
    a.cell_width = width;
    a.cell_height = height;
    return a;
}

// Answers giving only the whole text area, from which a cell has to be divided out: 800 x 500
// pixels over 80 x 25 cells is 10 x 20.
TerminalAbilities text_area(int width, int height) {
    TerminalAbilities a;
    a.text_width = width;
    a.text_height = height;
    return a;
}

TEST(TerminalGeometry, WhatTheTerminalSaysWithinTheBounds) {
    struct Case {
        const char* name;
        TerminalSize size;
        TerminalAbilities answers;
        TerminalGeometry want;
    };
    // Wanted values are columns, rows, cell width and cell height. The rows show cells held to
    // 2000 x 1000, a cell side to 512 pixels and the whole picture to 8192 pixels a side. For
    // 64000 pixels over 2000 x 1000 cells, a cell is 32 x 64, so 8192 / 32 leaves 256 columns and
    // 8192 / 64 leaves 128 rows.
    const Case cases[] = {
        {"cells and pixels", {160, 50, 1600, 1000}, {}, {160, 50, 10, 20}},
        {"pixels over the answers", {160, 50, 1600, 1000}, cell(7, 14), {160, 50, 10, 20}},
        {"the cell from the answers", {80, 25}, cell(9, 18), {80, 25, 9, 18}},
        {"the text area from the answers", {80, 25}, text_area(800, 500), {80, 25, 10, 20}},
        {"nothing said of pixels", {80, 25}, {}, {80, 25, 0, 0}},
        {"half a cell size said", {80, 25}, cell(9, 0), {80, 25, 0, 0}},
        {"65535 x 65535 cells", {65535, 65535}, {}, {2000, 1000, 0, 0}},
        {"65535 x 65535 cells of a pixel", {65535, 65535, 65535, 65535}, {}, {2000, 1000, 1, 1}},
        {"one cell of 65535 pixels", {1, 1, 65535, 65535}, {}, {1, 1, 512, 512}},
        {"a huge cell from the answers",
         {80, 25},
         cell(2000000000, 2000000000),
         {16, 16, 512, 512}},
        {"a text area of 2^31-1 pixels",
         {80, 25},
         text_area(2147483647, 2147483647),
         {16, 16, 512, 512}},
        {"cells of 3000 x 3000", {80, 25}, cell(3000, 3000), {16, 16, 512, 512}},
        {"wider than 8192 pixels", {2000, 1000, 64000, 64000}, {}, {256, 128, 32, 64}},
        {"no cells at all", {0, 0}, cell(10, 20), {0, 0, 0, 0}},
    };
    // EXPECT rather than ASSERT, so one failing case does not hide those after it.
    for (const Case& c : cases)
        EXPECT_EQ(geometry_from(c.size, c.answers), c.want) << c.name;
}

}  // namespace
