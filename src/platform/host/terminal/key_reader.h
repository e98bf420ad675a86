// Reads the keyboard from the terminal on a thread of its own and plays the keys into the
// virtual PC's keyboard controller.
//
// A terminal sends no key releases, so each key's make code is followed by its break code a
// moment later, or as soon as the next key comes. Esc (and the first Ctrl+C) is pressed and
// held: its make code stays latched, so the show ends however the keys fall between retraces,
// and no later key can hide it. A second Ctrl+C ends the run at once.
#pragma once

#include <atomic>
#include <thread>

#include "key_decoder.h"

namespace host {
class VirtualPc;
}

namespace host::terminal {

class KeyReader {
  public:
    KeyReader(int in_fd, VirtualPc& machine);
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;
    ~KeyReader() { stop(); }

    void start();
    void stop();

    // From a signal handler (async-signal-safe), to whichever reader is running.
    enum class Signal : char { esc = 'e', interrupt = 'i', end_now = 'x' };
    static void notify(Signal signal);

  private:
    void run();
    void handle(const KeyEvent& event);
    void handle_signal(Signal signal);
    void press(const KeyEvent& event);
    void press_esc();
    void release_held_key();

    int in_fd_;
    VirtualPc& machine_;
    int wake_[2] = {-1, -1};  // a pipe: stop() and signals wake the thread through it
    std::thread thread_;
    KeyDecoder decoder_;
    bool esc_pressed_ = false;
    int interrupts_ = 0;
    uint8_t held_key_ = 0;  // make code whose break is still to come, 0 for none
    bool held_extended_ = false;
};

}  // namespace host::terminal
