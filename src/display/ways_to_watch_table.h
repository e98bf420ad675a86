// The ways to watch as data (see ways_to_watch.h): the table, in the order the ways are tried,
// and what INTRO_WINDOW_PATH asks of it. Used by the loop that opens them (ways_to_watch.cpp)
// and by the listing (way_listing.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sdl_presenters.h"

namespace host::ways {

// How a way opens; the ways that open alike follow each other in the table.
enum class Opens : uint8_t { wayland_client, sdl_window, terminal };

struct Way {
    std::string_view name;
    std::string_view needs;  // what it needs, in a few words
    Opens opens;
    sdl::PresenterFactory presenter;  // SDL's window: how it draws into it
    bool into_lent_window;            // it draws into a screen saver's window too
    // Why the way is not tried here, "" where it is. `named`: INTRO_WINDOW_PATH names it, and
    // only the settings stand in its way, not what the environment lacks.
    std::string (*why_not)(bool named);
    // Why, once tried, it would not open, asked of its display without opening a window ("" where
    // it would); nothing where only opening it tells (the terminal is asked what it shows only
    // as the show starts).
    std::optional<std::string> (*why_it_fails)();
};

// Every way, in the order of the table.
std::span<const Way> table();

// What INTRO_WINDOW_PATH asks for: every way (auto), or the rows `first` to `last` of the table.
struct Asked {
    bool every = true;
    size_t first = 0, last = 0;
    std::string_view value;  // as set

    bool names(size_t row) const { return !every && row >= first && row <= last; }
    // A way of the window named: the terminal's ways still come after it.
    bool names_a_window() const;
};

// INTRO_WINDOW_PATH, read. Throws host::BadSetting for a value it does not take.
Asked asked_ways();

// Why row `row` of the table is not tried here, "" where it is.
std::string why_not_tried(const Asked& asked, size_t row);

// The rows of the table in the order they are tried here: the table's, but with the terminal's
// ways first in an SSH session that names no display.
std::vector<size_t> rows_in_order();

}  // namespace host::ways
