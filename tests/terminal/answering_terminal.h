// The user's terminal on a pseudo-terminal of the test's own, answering the intro's questions
// as kitty (on another machine: without the intro's shared memory), xterm as a VT340 (sixel)
// or a terminal with only text would, each as it reads it,
// and at the rate a link allows when told. What it reads of the picture goes, in whole
// sequences, to `picture`; each question for the device attributes after the start-up ones is
// a frame's end, told to `frame_end` as it is answered.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_program.h"

namespace testing_pc {

enum class TerminalKind { kitty, sixel, text };

struct AnsweringOptions {
    TerminalKind kind = TerminalKind::text;
    int columns = 160, rows = 50, cell_width = 10, cell_height = 20;
    int read_rate = 0;  // bytes a second it reads at most; 0: as fast as they come
    std::vector<std::string> environment;  // for the program, NAME=value
};

class AnsweringTerminal {
  public:
    using Clock = std::chrono::steady_clock;
    AnsweringTerminal(const std::string& program, const std::vector<std::string>& arguments,
                      const AnsweringOptions& options);

    // Reads and answers until `done()` holds or `seconds` have passed (false then).
    bool run_until(double seconds, const std::function<bool()>& done);
    void type(const std::string& bytes) const { program_.type(bytes); }
    std::optional<int> wait_for_exit(double seconds);

    std::function<void(std::string_view)> picture;
    std::function<void()> frame_end;

    size_t bytes_read() const { return bytes_; }
    // When the bytes being taken now were read.
    Clock::time_point read_at() const { return read_at_; }
    int frames_ended() const { return frames_; }
    // When the first question came: the show begins.
    std::optional<Clock::time_point> asked_at() const { return asked_at_; }
    bool showing() const { return showing_; }
    // The text written after the alternate screen was left.
    const std::string& text_after() const { return text_after_; }

  private:
    void take(std::string_view unit);
    void answer(const std::string& bytes) const { program_.type(bytes); }

    AnsweringOptions options_;
    PtyProgram program_;
    std::string pending_;
    Clock::time_point started_;
    size_t bytes_ = 0;
    Clock::time_point read_at_;
    int frames_ = 0;
    bool asked_ = false;  // the start-up questions came
    std::optional<Clock::time_point> asked_at_;
    bool showing_ = false, shown_ = false;
    std::string text_after_;
};

}  // namespace testing_pc
