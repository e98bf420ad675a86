// The intro on the virtual PC in real time, every retrace presented on a screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "clock.h"
#include "key_input.h"
#include "quit_signals.h"
#include "stream_console.h"
#include "video_out.h"
#include "virtual_pc.h"

namespace intro_app {

// Keys from the screen reach port 60h; closing the screen or SIGINT/SIGTERM (see
// quit_signals.h) presses Esc, again at every retrace until the intro has ended. From then on
// the screen's keys are dropped: however many still come, none covers that Esc.
class Show final : public virtual_pc::Input {
  public:
    // How closing the screen or SIGINT/SIGTERM end the show: as Esc does, with the fade and the
    // credit line; or at once, at the next retrace, with exit code 0, as a screen saver's show
    // ends on a window about to vanish.
    enum class Ending { as_esc, at_once };
    explicit Show(virtual_pc::Clock& clock, Ending ending = Ending::as_esc);

    void key(uint8_t scan_code) override {
        if (!quit_ && !quit_signalled()) machine_.post_key(scan_code);
    }
    void quit() override { quit_ = true; }

    // Runs the intro to its end; returns the program's exit code: 1, with a line on stderr,
    // when the credit line could not be written.
    int run(virtual_pc::Display& screen);

  private:
    // Passes every frame on to the screen, then presses Esc if the show is to end.
    class Relay final : public virtual_pc::Display {
      public:
        explicit Relay(Show& show) : show_(show) {}
        void open() override { screen->open(); }
        void present(const virtual_pc::Frame& frame) override;
        void close() override { screen->close(); }
        virtual_pc::Display* screen = nullptr;

      private:
        Show& show_;
        bool pressed_for_signal_ = false;  // Esc, for SIGINT or SIGTERM
    };

    const Ending ending_;
    std::atomic<bool> quit_ = false;
    bool stopped_ = false;  // at once, for the screen's quit or a signal
    Relay relay_{*this};
    host::StreamConsole console_{stdout};  // the credit line
    virtual_pc::VirtualPc machine_;
};

}  // namespace intro_app
