// A small PC in ordinary C++: a VGA in mode 13h (video memory, DAC, beam timing), the keyboard
// controller's data port, the interrupt flag and the few BIOS and DOS services the intro calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "clock.h"
#include "console.h"
#include "dac.h"
#include "screen_changes.h"
#include "vga_timing.h"
#include "video_out.h"

namespace virtual_pc {

class VirtualPc {
  public:
    VirtualPc(Clock& clock, Display& display, Console& console);
    VirtualPc(const VirtualPc&) = delete;
    VirtualPc& operator=(const VirtualPc&) = delete;
    ~VirtualPc();

    struct Result {
        bool terminated;      // the program ended through DOS; otherwise the run was stopped
        uint8_t return_code;  // when terminated
        uint32_t frames;      // retraces since mode 13h was set
    };
    // Runs the program (an entry point that ends through DOS) on this machine.
    Result run(void (*program)());

    // The run stops when retrace `frame` + 1 would begin.
    void stop_after(uint32_t frame) { frame_limit_ = frame; }
    // From any thread: the run stops at the next retrace.
    void request_stop() { stop_requested_ = true; }

    // The key event is latched in port 60h when retrace `frame` begins, or at the first retrace
    // after that with interrupts enabled. Events for the same frame are latched in order.
    void schedule_key(uint32_t frame, uint8_t scan_code);
    // From any thread: latched at the next retrace with interrupts enabled.
    void post_key(uint8_t scan_code);

    // For a host that cannot unwind the guest with a C++ exception: DOS terminate calls the
    // handler, with the return code, instead of ending run(). The handler must not return.
    void set_exit_handler(void (*handler)(uint8_t return_code)) { exit_handler_ = handler; }

    // Routes the services of pc.h to this machine; run() does it too.
    void make_active();

    // What the machine holds, for displays and tests.
    const uint8_t* video_memory() const { return video_memory_; }
    const Dac& dac() const { return dac_; }
    // What was written since the last frame presented.
    const ScreenChanges& screen_changes() const { return changes_; }
    uint8_t keyboard_latch() const { return keyboard_latch_; }
    bool interrupts_enabled() const { return interrupt_flag_; }
    uint8_t video_mode() const { return video_mode_; }
    uint32_t frame() const { return frame_; }

    // The services of pc.h.
    void set_interrupt_flag(bool enabled) { interrupt_flag_ = enabled; }
    void set_video_mode(uint8_t mode);
    void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb);
    uint8_t read_port(uint16_t port);
    void write_port(uint16_t port, uint8_t value);
    void move_video_memory(uint16_t dst, uint16_t src, uint16_t count);
    void display_string(const char* text);
    [[noreturn]] void terminate(uint8_t return_code);

    static constexpr uint32_t video_memory_bytes = 0x10000;

  private:
    uint8_t read_input_status();
    void begin_retrace();
    void latch_keys();

    Clock& clock_;
    Display& display_;
    Console& console_;
    void (*exit_handler_)(uint8_t return_code) = nullptr;
    alignas(64) uint8_t video_memory_[video_memory_bytes] = {};
    ScreenChanges changes_;
    Dac dac_;
    bool dac_written_ = false;                // since the last frame presented
    uint8_t presented_dac_[Dac::bytes] = {};  // the DAC of that frame
    uint8_t video_mode_ = 0x03;
    bool interrupt_flag_ = true;
    bool display_open_ = false;

    uint64_t beam_origin_ = 0;   // the dot at which the current mode's first frame began
    uint64_t next_retrace_ = 0;  // the dot at which the next retrace begins
    uint32_t frame_ = 0;
    uint32_t frame_limit_ = UINT32_MAX;
    std::atomic<bool> stop_requested_ = false;

    uint8_t keyboard_latch_ = 0;
    struct ScheduledKey {
        uint32_t frame;
        uint8_t scan_code;
    };
    std::vector<ScheduledKey> scheduled_keys_;  // in frame order
    size_t next_scheduled_key_ = 0;
    std::mutex posted_keys_mutex_;
    std::deque<uint8_t> posted_keys_;
    std::atomic<bool> keys_posted_ = false;
    std::vector<uint8_t> pending_keys_;  // due, held back while interrupts are masked
};

}  // namespace virtual_pc
