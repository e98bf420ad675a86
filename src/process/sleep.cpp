#include "sleep.h"

#include <thread>

namespace host {

// Linux's timers wake a sleeping thread within some 50 us of the moment asked for.
void sleep_until(std::chrono::steady_clock::time_point until) {
    std::this_thread::sleep_until(until);
}

}  // namespace host
