// The PC as the intro sees it: every service of the machine that the intro uses, and nothing
// else. The intro calls these and never asks which machine answers them.
//
// Each machine supplies the definitions in its own `pc_services.h`, found through the include
// path: src/machine/dos/ turns each service into one or a few instructions for a real PC under
// DOS, src/machine/virtual_pc/ hands them to the virtual PC.
#pragma once

#include <stdint.h>

namespace pc {

// The processor's interrupt flag (CLI / STI). While interrupts are masked the timer and the
// keyboard handler are held off, so no new scan code reaches port 60h.
inline void mask_interrupts();
inline void unmask_interrupts();

// BIOS INT 10h, AH = 00h. Mode 13h: 320x200 in 256 colours, video memory at A000h cleared to 0,
// the adapter's default palette loaded. Mode 03h: 80x25 colour text, screen cleared.
inline void set_video_mode(uint8_t mode);

// BIOS INT 10h, AX = 1012h: DAC registers first .. first + count - 1 take the R, G, B triples
// at rgb (3 * count bytes, 6-bit components).
inline void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb);

// I/O ports: the VGA DAC (3C7h, 3C8h, 3C9h), Input Status #1 (3DAh), the keyboard
// controller's data port (60h).
inline uint8_t read_port(uint16_t port);
inline void write_port(uint16_t port, uint8_t value);

// Video memory at segment A000h, the Screen of mode 13h: pixel (column, row) is the byte at
// offset 320 * row + column.
inline uint8_t peek_screen(uint16_t offset);
inline void poke_screen(uint16_t offset, uint8_t value);
// Copies count bytes from src to dst one byte at a time in ascending order, so a move towards
// lower offsets reads every byte before it is overwritten.
inline void move_screen(uint16_t dst, uint16_t src, uint16_t count);

// DOS INT 21h, AH = 09h: prints the text up to, not including, the terminating '$'.
inline void display_string(const char* text);

// DOS INT 21h, AH = 4Ch: ends the process with the given return code.
[[noreturn]] inline void terminate(uint8_t return_code);

// The ports and modes the intro speaks to.
inline constexpr uint16_t keyboard_data_port = 0x60;
inline constexpr uint16_t dac_read_index_port = 0x3C7;
inline constexpr uint16_t dac_write_index_port = 0x3C8;
inline constexpr uint16_t dac_data_port = 0x3C9;
inline constexpr uint16_t input_status_port = 0x3DA;
inline constexpr uint8_t vertical_retrace_bit = 0x08;
inline constexpr uint8_t mode_13h = 0x13;
inline constexpr uint8_t mode_text = 0x03;

}  // namespace pc

#include <pc_services.h>
