// The VGA's timing in mode 13h, for whoever needs the beam's pace without the machine: the
// clocks, the page's clock, a display that waits for the next frame.
#pragma once

#include <cstdint>

namespace virtual_pc {

// The dot clock: 25.175 MHz.
inline constexpr uint64_t dots_per_second = 25'175'000;

// 800 dots a line, 449 lines a frame (70.086 Hz), retrace on lines 412-413.
inline constexpr uint64_t dots_per_line = 800;
inline constexpr uint64_t lines_per_frame = 449;
inline constexpr uint64_t dots_per_frame = dots_per_line * lines_per_frame;
inline constexpr uint64_t shown_lines = 400;
inline constexpr uint64_t shown_dots_per_line = 640;
inline constexpr uint64_t retrace_start = 412 * dots_per_line;
inline constexpr uint64_t retrace_end = 414 * dots_per_line;

// Frames a second: 70.086.
inline constexpr double vga_frame_rate = double(dots_per_second) / double(dots_per_frame);

}  // namespace virtual_pc
