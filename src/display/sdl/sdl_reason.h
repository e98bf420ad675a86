// What SDL says when something fails.
#pragma once

#include <string>

namespace host::sdl {

// SDL's reason for the last failure, or words saying that it gave none.
std::string sdl_reason();
// Throws std::runtime_error: `what` failed, and SDL's reason.
[[noreturn]] void fail(const char* what);

}  // namespace host::sdl
