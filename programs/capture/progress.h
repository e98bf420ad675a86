// A progress line on stderr for long captures, shown only when stderr is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace capture {

class Progress {
  public:
    explicit Progress(uint32_t total_frames);
    ~Progress();
    void update(uint32_t frame);
    // Clears the line, so that what follows starts on a clean one.
    void finish();

  private:
    void show(uint32_t frame);

    uint32_t total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace capture
