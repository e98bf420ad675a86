// Reads the keyboard from the terminal on a thread of its own and plays the keys into the
// PC's keyboard controller as scan code set 1.
//
// A terminal sends no key releases, so each key's make code is followed by its break code a
// moment later, or as soon as the next key comes. Esc is pressed and held: its make code stays
// latched, however the keys fall between retraces, and no later key can hide it. Ctrl+C comes
// as a byte in raw mode; it is raised as SIGINT, as the terminal itself would.
#pragma once

#include <thread>

#include "input.h"
#include "key_decoder.h"

namespace host::terminal {

class KeyReader {
  public:
    KeyReader(int in_fd, Input& input);
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;
    ~KeyReader() { stop(); }

    void start();
    void stop();

  private:
    void run();
    void press(const KeyEvent& event);
    void release_held_key();

    int in_fd_;
    Input& input_;
    int wake_[2] = {-1, -1};  // a pipe: stop() wakes the thread through it
    std::thread thread_;
    KeyDecoder decoder_;
    bool esc_pressed_ = false;
    KeyEvent held_;  // the key whose break code is still to come
};

}  // namespace host::terminal
