// The intro's entry point, its frame loop and the retrace pacing.
#pragma once

#include <stdint.h>

namespace intro {

// Switches to mode 13h, runs the show until Esc, fades out, prints the credit line and ends
// the process with return code 0. Never returns.
[[noreturn]] void intro_main();

// Returns at the beginning of the next vertical retrace; two calls in a row never return
// within the same retrace.
void wait_retrace();

// The make code of Esc as the keyboard controller latches it.
inline constexpr uint8_t esc_make_code = 0x01;

// Row 101, columns 0 to 4: cleared on every pass of the frame loop.
inline constexpr uint16_t cleared_strip_offset = 32320;
inline constexpr uint16_t cleared_strip_bytes = 5;

// "$"-terminated, for DOS's Display String: CR LF, the credit, CR LF.
extern const char exit_message[25];

}  // namespace intro
