// intro --list-ways (ways_to_watch.h): the table of the ways, as this machine would try them.
#include <optional>
#include <string>
#include <vector>

#include "ways_to_watch.h"
#include "ways_to_watch_table.h"

namespace host {

namespace {

// "kitty", "kitty or sixel", "kitty, sixel or blocks".
std::string one_of(const std::vector<std::string_view>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// Which way would show the show, and how that was found.
std::string chosen_line(const std::vector<std::string_view>& asked_as_it_opens,
                        std::string_view chosen) {
    // No way was left open to an answer from the terminal, so the result is already settled:
    // either `chosen` or none.
    if (asked_as_it_opens.empty()) {
        if (chosen.empty()) return "chosen: none: no way can show the intro here\n";
        return "chosen: " + std::string(chosen) +
               ", the first way tried that opens here (the environment read and the displays "
               "asked, no window opened)\n";
    }
    // `chosen` goes last because it was found after the others: with kitty and sixel still to be
    // asked and blocks sure to open, this reads "kitty, sixel or blocks".
    std::vector<std::string_view> names = asked_as_it_opens;
    if (!chosen.empty()) names.push_back(chosen);
    return "chosen: " + one_of(names) +
           ", the first the terminal says it shows (it is asked only as the show starts)\n";
}

}  // namespace

bool list_ways(std::FILE* out) {
    const ways::Asked asked = ways::asked_ways();
    std::string text;
    std::vector<std::string_view> asked_as_it_opens;  // before the chosen one
    std::string_view chosen;
    for (size_t row : ways::rows_in_order()) {
        const ways::Way& way = ways::table()[row];
        std::string line(way.name);
        line.resize(14, ' ');
        // Pads the name to a 14-character column; a longer name would be cut, and one of exactly
        // 14 would touch the text after it.
        std::string why = ways::why_not_tried(asked, row);
        if (!why.empty()) {
            text += line + "not tried: " + why + "\n";
            continue;
        }
        std::optional<std::string> fails = way.why_it_fails();
        // Three outcomes: a reason means it fails, an empty string means it opens here, and no
        // value means that is known only as the show starts.
        if (fails && !fails->empty()) {
            text += line + "tried, but fails here: " + *fails + "\n";
            continue;
        }
        text += line + "tried: " + std::string(way.needs) + "\n";
        // Later ways are still listed, but none can come before one that is sure to open.
        if (!chosen.empty()) continue;
        if (fails) {
            chosen = way.name;
        } else {
            asked_as_it_opens.push_back(way.name);
        }
    }
    text += chosen_line(asked_as_it_opens, chosen);
    // The flush brings out errors that buffering would hide, such as a full disk, so they too
    // return false.
    return std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0;
}

}  // namespace host
