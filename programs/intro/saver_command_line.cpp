/*
 * Turns the arguments into one command: the first two characters of the first argument pick the
 * action, and a window's number comes from after its colon or from the second argument. Whatever
 * does not fit comes back as a bad command with its error text, for the caller to report.
 */
#include "saver_command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace intro_app {

namespace {

using Action = SaverCommand::Action;

const char taken[] =
    "intro.scr takes /s (the show), /p HWND (its preview), /c (its settings) or /a";

// What is wrong: `before` the argument in quotes, then `after`.
SaverCommand bad(std::string_view before, std::string_view argument, std::string_view after = "") {
    std::string error(before);
    error.append("'").append(argument).append("'").append(after);
    return SaverCommand{Action::bad, 0, std::move(error)};
}

// A window's number: decimal digits only, not 0.
std::optional<uint64_t> window_number(std::string_view text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` refuses trailing characters, as in "12x"; `error` covers a number too large
    // for 64 bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value == 0)
        return std::nullopt;
    return value;
}

std::optional<Action> action_of(char letter) {
    switch (letter) {
        case 's':
        case 'S':
            return Action::show;
        case 'p':
        case 'P':
            return Action::preview;
        case 'c':
        case 'C':
            return Action::settings;
        case 'a':
        case 'A':
            return Action::password;
        default:
            return std::nullopt;
    }
}

}  // namespace

SaverCommand parse_saver_command(int argc, const char* const* argv) {
    if (argc < 2) return SaverCommand{};  // what Windows passes for "Settings"
    std::string_view first = argv[1];
    auto action = first.size() >= 2 && (first[0] == '/' || first[0] == '-') ? action_of(first[1])
                                                                            : std::nullopt;
    // The min keeps substr from throwing on an argument shorter than two characters. "/p:123"
    // leaves ":123" here; "/p123" leaves "123", which is refused for want of a colon.
    std::string_view rest = first.substr(std::min<size_t>(first.size(), 2));
    if (!action || !(rest.empty() || rest[0] == ':')) {
        return bad(std::string(taken) + ", not ", first);
    }
    // The window's number: after the colon, or the next argument.
    std::optional<std::string_view> number;
    // Index of the first argument not yet used; one still there after the number has been looked
    // for is an error.
    int used = 2;
    if (!rest.empty()) {
        number = rest.substr(1);
    } else if (argc > 2 && *action != Action::show) {
        number = argv[2];
        used = 3;
    }
    if (argc > used) return bad(std::string(taken) + ", and nothing after it: ", argv[used]);
    SaverCommand command{*action, 0, {}};
    if (*action == Action::show) {
        // Only the colon form, such as "/s:123", gets this far: with "/s 123" the 123 was left
        // over and refused above.
        if (number) return bad("/s takes no window: ", first);
        return command;
    }
    // An empty number, as in "/c:", still counts as given, so it is refused rather than read as no
    // window.
    if (number) {
        auto window = window_number(*number);
        if (!window) return bad("", *number, " is not a window's number");
        command.window = *window;
    } else if (*action == Action::preview) {
        return SaverCommand{Action::bad, 0, "/p takes the preview's window: /p HWND"};
    }
    return command;
}

}  // namespace intro_app
