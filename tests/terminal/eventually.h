// Waiting, in tests, for something that happens on another thread or in another process.
#pragma once

#include <chrono>
#include <thread>

namespace testing_pc {

// Waits until `done` holds, looking every 50 ms; false when `seconds` passed first.
template <typename Condition>
bool eventually(double seconds, Condition done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace testing_pc
