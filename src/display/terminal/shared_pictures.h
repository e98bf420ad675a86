// Pictures handed to a terminal on the same machine through POSIX shared memory (kitty's
// graphics with t=s): each in an object of its own, named /intro-PID-N, which the terminal
// removes once it has read it. The last few are kept track of and removed here too, later, so
// that none is left behind where the terminal never read one (a frame dropped at the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace host::terminal {

class SharedPictures {
  public:
    SharedPictures() = default;
    SharedPictures(const SharedPictures&) = delete;
    SharedPictures& operator=(const SharedPictures&) = delete;
    ~SharedPictures();

    // A new object holding `size` bytes from `bytes`; its name, or empty where it cannot be
    // made.
    std::string share(const uint8_t* bytes, size_t size);

  private:
    std::deque<std::string> names_;
    uint64_t count_ = 0;
};

// Whether the terminal reads the pictures shared with it: the question kitty answers with OK
// (image 32) where it could read the object, an error where it could not (on another machine).
// `name` is the object asked about, removed again by `forget_question`.
std::string shared_memory_question(std::string& name);
void forget_question(const std::string& name);
inline constexpr int shared_memory_question_id = 32;

}  // namespace host::terminal
