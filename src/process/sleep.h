// Sleeping until a moment of the monotonic clock, as precisely as the system allows: the show
// wakes 70 times a second, each time within a fraction of a millisecond of its retrace.
#pragma once

#include <chrono>

namespace host {

// Returns once std::chrono::steady_clock has reached `until` (at once where it has). On
// Windows the wait also hands the messages of the thread's windows to them as they come (and
// where no wait has for a while, at once), so that the show's window needs no look of its own.
void sleep_until(std::chrono::steady_clock::time_point until);

}  // namespace host
