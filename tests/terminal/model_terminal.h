// A small model of a text terminal for the tests of the half blocks, as they reach it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "colour_256.h"
#include "picture.h"

namespace testing_pc {

using host::terminal::Rgb;

// Understands what the painter may write: cursor positions and movements, line feeds,
// backspaces, 24-bit
// colours, clearing, deleting characters (the rest of the row moves left, blanks come in at
// the right in the background colour), and the glyphs space, upper half, lower half and full
// block, and the ASCII character '#', which it takes as a cell of the pen's colour.
struct ModelTerminal {
    int columns, rows;
    struct Cell {
        Rgb top, bottom;
        bool operator==(const Cell&) const = default;
    };
    std::vector<Cell> cells;
    Rgb fg{}, bg{};
    int row = 0, column = 0;
    int glyphs = 0;   // cells written
    int deletes = 0;  // character deletions

    ModelTerminal(int c, int r) : columns(c), rows(r), cells(size_t(c * r), Cell{}) {}

    void play(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            if (bytes[i] == '\x1b' && bytes[i + 1] == 'M') {  // a line up; scrolls at the top
                ASSERT_GT(row, 0) << "the screen scrolled";
                --row;
                i += 2;
            } else if (bytes[i] == '\x1b') {
                ASSERT_EQ(bytes[i + 1], '[');
                size_t end = bytes.find_first_of("HABCDGdmJP", i + 2);
                ASSERT_NE(end, std::string::npos);
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (bytes[i] == '\n') {
                ++row;
                ++i;
            } else if (bytes[i] == '\b') {
                column = std::max(0, column - 1);
                ++i;
            } else if (bytes[i] == ' ') {
                put({bg, bg});
                ++i;
            } else if (bytes[i] == '#') {
                put({fg, fg});
                ++i;
            } else {
                std::string glyph = bytes.substr(i, 3);
                if (glyph == "\xE2\x96\x80") {
                    put({fg, bg});
                } else if (glyph == "\xE2\x96\x84") {
                    put({bg, fg});
                } else if (glyph == "\xE2\x96\x88") {
                    put({fg, fg});
                } else {
                    FAIL() << "unexpected byte " << int(bytes[i]);
                }
                i += 3;
            }
        }
    }

    std::vector<int> numbers(const std::string& params) {
        std::vector<int> n;
        size_t start = 0;
        while (start <= params.size()) {
            size_t end = params.find(';', start);
            if (end == std::string::npos) end = params.size();
            n.push_back(end > start ? std::stoi(params.substr(start, end - start)) : 0);
            start = end + 1;
        }
        return n;
    }

    void control(const std::string& params, char final_byte) {
        std::vector<int> n = numbers(params);
        switch (final_byte) {
            case 'H':
                ASSERT_EQ(n.size(), 2u);
                row = n[0] - 1;
                column = n[1] - 1;
                break;
            case 'A':
                row -= std::max(n[0], 1);
                break;
            case 'B':
                row += std::max(n[0], 1);
                break;
            case 'C':
                column += std::max(n[0], 1);
                break;
            case 'D':
                column -= std::max(n[0], 1);
                break;
            case 'G':
                column = n[0] - 1;
                break;
            case 'd':
                row = n[0] - 1;
                break;
            case 'P': {
                auto line = cells.begin() + row * columns;
                int count = std::max(n[0], 1);
                std::copy(line + column + count, line + columns, line + column);
                std::fill(line + columns - count, line + columns, Cell{bg, bg});
                ++deletes;
                break;
            }
            case 'J':
                ASSERT_EQ(n[0], 2);
                cells.assign(cells.size(), Cell{bg, bg});
                break;
            case 'm':
                for (size_t k = 0; k < n.size(); ++k) {
                    if (n[k] == 0) {
                        fg = bg = Rgb{};
                    } else {
                        ASSERT_TRUE(n[k] == 38 || n[k] == 48);
                        ASSERT_TRUE(n[k + 1] == 2 || n[k + 1] == 5);
                        if (n[k + 1] == 5) {  // an entry of the 256-colour palette
                            ASSERT_GE(n[k + 2], 16);
                            (n[k] == 38 ? fg : bg) =
                                host::terminal::colour_of_256(uint8_t(n[k + 2]));
                            k += 2;
                            continue;
                        }
                        Rgb c{uint8_t(n[k + 2]), uint8_t(n[k + 3]), uint8_t(n[k + 4])};
                        (n[k] == 38 ? fg : bg) = c;
                        k += 4;
                    }
                }
                break;
        }
    }

    void put(Cell cell) {
        ASSERT_TRUE(row >= 0 && row < rows && column >= 0 && column < columns)
            << row << "," << column;
        cells[size_t(row * columns + column)] = cell;
        ++glyphs;
        if (column < columns - 1) ++column;  // the last column waits to wrap
    }

    Cell at(int r, int c) const { return cells[size_t(r * columns + c)]; }
};

}  // namespace testing_pc
