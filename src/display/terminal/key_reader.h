// Reads the keyboard from the terminal on a thread of its own and plays the keys into the
// PC's keyboard controller as scan code set 1 (see KeyPresses, pc_keyboard.h). Ctrl+C,
// Ctrl+Backslash and Ctrl+Z come as bytes in raw mode; they are raised as SIGINT, SIGQUIT and
// SIGTSTP (to the process group, which a shell stops as one job), as the terminal would.
// The terminal's device attributes, which the display asks for after each frame, are told to
// `answered`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "key_decoder.h"
#include "key_input.h"
#include "key_presses.h"

namespace host::terminal {

class KeyReader {
  public:
    KeyReader(int in_fd, virtual_pc::Input& input, std::function<void()> answered = {});
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;
    ~KeyReader() { stop(); }

    // `heard`: what was read from the terminal before (while it was asked what it can show),
    // taken first; the answers in it are not told.
    void start(std::string_view heard = {});
    void stop();

  private:
    void run();
    // Bytes from the terminal; true when a key was pressed, to be released a moment later.
    bool take(const uint8_t* bytes, size_t count);

    int in_fd_;
    std::function<void()> answered_;
    bool telling_answers_ = false;
    int wake_[2] = {-1, -1};  // a pipe: stop() wakes the thread through it
    std::thread thread_;
    std::string heard_;
    KeyDecoder decoder_;
    KeyPresses presses_;
};

}  // namespace host::terminal
