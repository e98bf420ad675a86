// The virtual PC's display in a text terminal: 24-bit colour half blocks, the 4:3 picture
// fitted to the terminal and refitted when it is resized. Mode 13h takes the terminal over
// (raw input, alternate screen, hidden cursor) and mode 03h gives it back as it was found.
//
// Frames are painted on a thread of their own, each against the picture last written, so a
// slow terminal gets fewer frames instead of slowing the show down.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "display.h"
#include "key_reader.h"
#include "terminal_modes.h"

namespace host::terminal {

class TerminalDisplay final : public Display {
  public:
    // Input from `in_fd`, the picture to `out_fd`.
    TerminalDisplay(int in_fd, int out_fd);
    ~TerminalDisplay() override;

    // The keys typed go to this machine while the display is open.
    void attach_keyboard(VirtualPc& machine);

    void open() override;
    void present(const Frame& frame) override;
    void close() override;

    // Bytes written to the terminal so far.
    uint64_t bytes_written() const { return bytes_written_; }

  private:
    void paint_frames();

    int in_fd_, out_fd_;
    TerminalModes modes_;
    std::unique_ptr<KeyReader> keys_;
    bool open_ = false;

    std::mutex mutex_;
    std::condition_variable frame_ready_;
    std::vector<uint8_t> pending_;  // the newest frame: screen, then DAC
    bool fresh_ = false;
    bool closing_ = false;
    std::thread painter_;
    std::atomic<uint64_t> bytes_written_ = 0;
};

}  // namespace host::terminal
