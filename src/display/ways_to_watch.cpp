#include "ways_to_watch.h"

#include <vector>

#include "foreign_window.h"
#include "named_displays.h"
#include "sdl_window.h"
#include "terminal_display.h"
#include "wayland_window.h"
#include "ways_to_watch_table.h"

namespace host {

namespace {

using ways::Asked;
using ways::Opens;
using ways::Way;

std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

void add_reason(std::string& whys, const std::string& why) {
    if (!why.empty()) whys += (whys.empty() ? "" : "; ") + why;
}

// The intro's own Wayland client. Named by INTRO_WINDOW_PATH, the compositor's socket is asked
// first: libwayland, finding none, would say so on stderr in words of its own. Where no
// compositor answers otherwise, SDL finds none either and says which display it was.
std::unique_ptr<desktop::Window> open_wayland(virtual_pc::Input& input, const Asked& asked,
                                              bool named, std::string& whys) {
    if (named) {
        if (std::string why = desktop::wayland_failure(); !why.empty()) {
            add_reason(whys, "INTRO_WINDOW_PATH is '" + std::string(asked.value) + "', and " + why);
            return nullptr;
        }
    }
    std::string why;
    bool no_compositor = false;
    if (auto window = wayland::open_window(input, why, no_compositor)) return window;
    if (named || !no_compositor) add_reason(whys, "Wayland: " + why);
    return nullptr;
}

// The ways of `rows` tried here; `named` where INTRO_WINDOW_PATH names one of them. Why those
// named are not tried goes to `whys`.
std::vector<const Way*> tried_ways(const Asked& asked, const std::vector<size_t>& rows,
                                   std::string& whys, bool& named) {
    std::vector<const Way*> tried;
    named = false;
    for (size_t row : rows) {
        std::string why = ways::why_not_tried(asked, row);
        if (why.empty()) {
            tried.push_back(&ways::table()[row]);
            named = named || asked.names(row);
        } else if (asked.names(row)) {
            add_reason(whys, why);
        }
    }
    return tried;
}

// The rows of the table in the order tried, cut where the way of opening changes.
std::vector<std::vector<size_t>> runs_in_order() {
    std::vector<std::vector<size_t>> runs;
    for (size_t row : ways::rows_in_order()) {
        Opens opens = ways::table()[row].opens;
        if (runs.empty() || ways::table()[runs.back().front()].opens != opens) runs.emplace_back();
        runs.back().push_back(row);
    }
    return runs;
}

// The window of the ways in `run`, where one of them opens; else their reasons go to `whys`.
std::unique_ptr<desktop::Window> open_window_run(virtual_pc::Input& input, const Asked& asked,
                                                 const std::vector<size_t>& run,
                                                 std::string& whys) {
    bool named = false;
    std::vector<const Way*> tried = tried_ways(asked, run, whys, named);
    if (tried.empty()) return nullptr;
    if (tried.front()->opens == Opens::wayland_client) {
        return open_wayland(input, asked, named, whys);
    }
    std::vector<sdl::PresenterFactory> presenters;
    for (const Way* way : tried)
        presenters.push_back(way->presenter);
    std::string why;
    auto window = sdl::open_window(input, presenters, why);
    if (!window) add_reason(whys, why);
    return window;
}

// Whether the terminal's ways in `run` are tried; `why` says why not where they are not (of
// one INTRO_WINDOW_PATH names, if any).
bool terminal_tried(const Asked& asked, const std::vector<size_t>& run, std::string& why) {
    why.clear();
    bool of_named = false;
    for (size_t row : run) {
        std::string why_not = ways::why_not_tried(asked, row);
        if (why_not.empty()) return true;
        if (why.empty() || (asked.names(row) && !of_named)) {
            why = why_not;
            of_named = asked.names(row);
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<desktop::Window> open_desktop_window(virtual_pc::Input& input, std::string& error) {
    const Asked asked = ways::asked_ways();
    error.clear();
    for (const auto& run : runs_in_order()) {
        if (ways::table()[run.front()].opens == Opens::terminal) continue;
        if (auto window = open_window_run(input, asked, run, error)) return window;
    }
    if (error.empty()) error = "INTRO_WINDOW_PATH is '" + std::string(asked.value) + "'";
    return nullptr;
}

std::unique_ptr<virtual_pc::Display> open_screen(virtual_pc::Input& input,
                                                 std::string_view farewell, bool& on_terminal,
                                                 std::string& note, std::string& error) {
    on_terminal = false;
    note.clear();
    const Asked asked = ways::asked_ways();
    std::string why_no_window, why_no_terminal;
    for (const auto& run : runs_in_order()) {
        if (ways::table()[run.front()].opens != Opens::terminal) {
            if (auto window = open_window_run(input, asked, run, why_no_window)) return window;
            continue;
        }
        if (terminal_tried(asked, run, why_no_terminal)) {
            if (auto terminal = terminal::open_terminal(input, farewell, why_no_terminal)) {
                on_terminal = true;
                if (!why_no_window.empty() && desktop::display_named())
                    note = one_line(why_no_window) + "; showing the intro in the terminal";
                return terminal;
            }
        }
        if (!asked.every && !asked.names_a_window()) {
            error =
                "no terminal to show the intro on (INTRO_WINDOW_PATH=" + std::string(asked.value) +
                "): " + why_no_terminal;
            return nullptr;
        }
    }
    error =
        "no display to show the intro on: " + one_line(why_no_window) + "; and " + why_no_terminal;
    return nullptr;
}

std::unique_ptr<desktop::Window> open_lent_window(virtual_pc::Input& input, uint32_t id,
                                                  std::string& error) {
    std::vector<sdl::PresenterFactory> presenters;
    for (const Way& way : ways::table()) {
        if (way.into_lent_window && way.why_not(true).empty()) presenters.push_back(way.presenter);
    }
    return sdl::open_foreign_window(input, id, presenters, error);
}

void end_terminal_suddenly() {
    terminal::TerminalDisplay::end_suddenly();
}

}  // namespace host
