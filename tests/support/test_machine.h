// A virtual PC on the stepped clock for the tests, with a display and a console that record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "virtual_pc.h"

namespace testing_pc {

// A copy of what one retrace showed.
struct Shot {
    uint32_t number;
    bool interrupts_enabled;
    std::array<uint8_t, virtual_pc::frame_dac_bytes> dac;
    std::vector<uint8_t> screen;  // filled only when screens are kept
};

class RecordingDisplay final : public virtual_pc::Display {
  public:
    bool record = true;  // keep a Shot of every frame
    bool keep_screens = false;
    // Called at every retrace with the machine's state, before the frame is recorded.
    std::function<void(const virtual_pc::Frame&)> on_frame;
    std::vector<Shot> shots;
    int opened = 0;
    int closed = 0;
    const virtual_pc::VirtualPc* machine = nullptr;

    void open() override { ++opened; }
    void close() override { ++closed; }
    void present(const virtual_pc::Frame& frame) override;
};

class StringConsole final : public virtual_pc::Console {
  public:
    std::string text;
    void write(const char* bytes, size_t count) override { text.append(bytes, count); }
};

// The machine with its clock, display and console; made active on construction, so that the
// intro's routines can be called directly.
struct TestMachine {
    virtual_pc::SteppedClock clock;
    RecordingDisplay display;
    StringConsole console;
    std::unique_ptr<virtual_pc::VirtualPc> pc;

    TestMachine();
    virtual_pc::VirtualPc::Result run_intro();
    // Sets mode 13h as the intro's start-up does, with the picture still in the default palette.
    void enter_mode_13h();
    uint8_t pixel(int column, int row) const { return pc->video_memory()[row * 320 + column]; }
};

// Runs `body` in a child process, so that it starts from the program image's initial state,
// and returns what the body wrote into its result bytes. Fails the test if the child crashes.
std::vector<uint8_t> in_fresh_process(const std::function<std::vector<uint8_t>()>& body);

}  // namespace testing_pc
