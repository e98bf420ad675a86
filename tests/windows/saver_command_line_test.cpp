// intro.scr's command line, as Windows writes it, read on Linux.
#include "saver_command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using intro_app::parse_saver_command;
using Action = intro_app::SaverCommand::Action;

intro_app::SaverCommand parse(std::vector<const char*> args) {
    args.insert(args.begin(), "intro.scr");
    return parse_saver_command(static_cast<int>(args.size()), args.data());
}

TEST(SaverCommandLine, TakesWindowsArgumentsInEachOfTheirForms) {
    struct Case {
        std::vector<const char*> args;
        Action action;
        uint64_t window;
    };
    const Case cases[] = {
        {{}, Action::settings, 0},
        {{"/s"}, Action::show, 0},
        {{"/S"}, Action::show, 0},
        {{"-s"}, Action::show, 0},
        {{"/p", "1234"}, Action::preview, 1234},
        {{"/P:66"}, Action::preview, 66},
        {{"-p", "18446744073709551615"}, Action::preview, 18446744073709551615u},
        {{"/c"}, Action::settings, 0},
        {{"/c:65542"}, Action::settings, 65542},
        {{"/C", "9"}, Action::settings, 9},
        {{"/a"}, Action::password, 0},
        {{"/a", "42"}, Action::password, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        auto command = parse(c.args);
        EXPECT_EQ(command.action, c.action) << command.error;
        EXPECT_EQ(command.window, c.window);
        EXPECT_EQ(command.error, "");
    }
}

TEST(SaverCommandLine, RefusesOthersNamingWhatItTakes) {
    const std::string taken =
        "intro.scr takes /s (the show), /p HWND (its preview), /c (its settings) or /a";
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"/x"}, taken + ", not '/x'"},
        {{"s"}, taken + ", not 's'"},
        {{"/"}, taken + ", not '/'"},
        {{""}, taken + ", not ''"},
        {{"/save"}, taken + ", not '/save'"},
        {{"/s", "1"}, taken + ", and nothing after it: '1'"},
        {{"/p", "1", "2"}, taken + ", and nothing after it: '2'"},
        {{"/s:1"}, "/s takes no window: '/s:1'"},
        {{"/p"}, "/p takes the preview's window: /p HWND"},
        {{"/p:"}, "'' is not a window's number"},
        {{"/p", "0"}, "'0' is not a window's number"},
        {{"/p", "-5"}, "'-5' is not a window's number"},
        {{"/p", "0x10"}, "'0x10' is not a window's number"},
        {{"/p", "12 "}, "'12 ' is not a window's number"},
        {{"/p", "18446744073709551616"}, "'18446744073709551616' is not a window's number"},
        {{"/c:x"}, "'x' is not a window's number"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(args[0]);
        auto command = parse(args);
        EXPECT_EQ(command.action, Action::bad);
        EXPECT_EQ(command.error, error);
    }
}

}  // namespace
