// The intro's command line: the screen saver's window ids, where the show goes, and what is
// answered instead of the show.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using intro_app::CommandLine;

TEST(CommandLine, WindowIdsAreDecimalOrHexAndNeverZero) {
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"4194312", 4194312},
        {"0x400008", 0x400008},
        {"0X1F", 0x1f},
        {"0xffffffff", ~0u},
        {"0x100000000", {}},
        {"4294967296", {}},
        {"0", {}},
        {"0x0", {}},
        {"", {}},
        {"0x", {}},
        {"-5", {}},
        {"+5", {}},
        {"0x-5", {}},
        {"12ab", {}},
        {" 12", {}},
    };
    for (auto [text, id] : cases) {
        EXPECT_EQ(intro_app::parse_window_id(text), id) << "'" << text << "'";
    }
}

TEST(CommandLine, TheNamedWindowWinsThenTheSaversThenTheRoot) {
    auto parse = [](std::vector<const char*> args) {
        args.insert(args.begin(), "intro");
        return intro_app::parse_command_line(static_cast<int>(args.size()), args.data());
    };
    struct Case {
        std::vector<const char*> args;
        const char* saver_window;
        std::optional<uint32_t> window;
    };
    const Case cases[] = {
        {{"-root"}, nullptr, 0},
        {{"--root"}, "", 0},
        {{"-root"}, "0x2a", 42},
        {{"-root", "-window-id", "7"}, "0x2a", 7},
        {{"-window-id", "0x7"}, nullptr, 7},
        {{"-root"}, "window", {}},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.args);
        ASSERT_EQ(line.action, CommandLine::Action::show) << line.error;
        std::string error;
        EXPECT_EQ(intro_app::saver_window(line, c.saver_window, error), c.window) << c.args[0];
        EXPECT_EQ(error.empty(), c.window.has_value()) << error;
    }
    EXPECT_EQ(parse({"--version", "--help"}).action, CommandLine::Action::usage);
    EXPECT_EQ(parse({"-root", "--version"}).action, CommandLine::Action::version);
    EXPECT_EQ(parse({"--list-ways", "--version"}).action, CommandLine::Action::version);
    EXPECT_EQ(parse({"-root", "--list-ways"}).action, CommandLine::Action::list_ways);
}

}  // namespace
