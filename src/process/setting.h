// The host programs' settings in the environment (INTRO_TERMINAL, INTRO_WINDOW_PATH, ...):
// each takes one of a few named values, the first of them being what it means when unset.
// Each is read where it is used, and registered there (CheckedSetting), so that a program
// reads every setting of the code it is built from before anything opens.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace host {

// A setting whose value is none that it takes. The message is one line, naming the setting,
// its value and the values it takes: "INTRO_TERMINAL is 'kity', not auto, kitty, sixel, blocks
// or ascii". The programs say it on stderr and exit 2, before anything opens.
class BadSetting : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The place of the environment variable `name`'s value among `values`: 0 when it is unset,
// as `values`' first; throws BadSetting for any value not among them, the empty one too.
size_t setting(const char* name, std::initializer_list<std::string_view> values);
// The same, with the values in a table of the caller's.
size_t setting(const char* name, const std::string_view* values, size_t count);

// Registers `read`, a function that reads a setting (and throws BadSetting where its value is
// wrong), for check_settings(). Defined at namespace scope beside the reader, in the file that
// defines it, so that every program linking the reader checks its setting:
//   const host::CheckedSetting checked_pace{[] { pace_setting(); }};
class CheckedSetting {
  public:
    explicit CheckedSetting(void (*read)());
};

// Reads every registered setting, in the order they were registered; throws BadSetting for the
// first whose value it does not take.
void check_settings();

}  // namespace host
