// The programs' command lines and settings from whatever is typed or set: arguments split at
// each NUL of the input, and a setting's value. Holds, for every input: each message is one
// line with no control character, whatever the values held.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "options.h"
#include "quoted.h"
#include "setting.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

void check_message(const std::string& message) {
    for (char c : message) {
        auto byte = static_cast<unsigned char>(c);
        check(byte >= 0x20 && byte != 0x7F);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::vector<std::string> args = {"program"};
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(bytes[i]);
        }
    }
    args.push_back(arg);
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    auto capture = capture::parse_options(argc, argv.data());
    check(capture.options.has_value() == capture.error.empty());
    check_message(capture.error);

    auto intro = intro_app::parse_command_line(argc, argv.data());
    check_message(intro.error);
    std::string why;
    intro_app::saver_window(intro, args[1].c_str(), why);
    check_message(why);

    setenv("INTRO_FUZZED", args[1].c_str(), 1);
    try {
        host::setting("INTRO_FUZZED", {"auto", "kitty", "sixel"});
    } catch (const host::BadSetting& error) {
        check_message(error.what());
    }
    std::string shown = host::quoted(arg);
    check_message(shown);
    check(shown.size() >= 2 && shown.front() == '\'' && shown.back() == '\'');
    return 0;
}
