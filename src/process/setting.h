// The host programs' settings in the environment (INTRO_TERMINAL, INTRO_WINDOW_PATH, ...):
// each takes one of a few named values, the first of them being what it means when unset.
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

}  // namespace host
