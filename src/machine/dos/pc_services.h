// The services of pc.h on a real PC under DOS: each one is a few instructions of inline
// assembly. The start-up code has loaded GS with the video segment A000h; DS, ES and SS all hold
// the program's own segment, as DOS sets them for a .COM program.
#pragma once

#include <stdint.h>

namespace pc {

namespace dos {

// A video memory byte as an operand for "%gs:%N". The address is only ever used by the
// assembly, with the GS override, never dereferenced by the compiler.
inline uint8_t& screen_byte(uint16_t offset) {
    return *reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset));
}

}  // namespace dos

inline void mask_interrupts() {
    asm volatile("cli" ::: "memory");
}
inline void unmask_interrupts() {
    asm volatile("sti" ::: "memory");
}

namespace dos {

// The keys pressed during the show reach the BIOS as well, once interrupts are on again: the
// keyboard's interrupt, held back while they were masked, puts the Esc that ended the show into
// the BIOS keyboard buffer, where the DOS prompt would read it (as `C:\>\`). So interrupts go
// on, which lets that interrupt in (STI takes effect after the next instruction), and every key
// the buffer holds is taken out through INT 16h.
inline void discard_typed_keys() {
    asm volatile(
        "sti\n\t"
        "nop\n"
        "1:\n\t"
        "movb $0x01, %%ah\n\t"  // a key waiting? ZF clear if so
        "int $0x16\n\t"
        "jz 2f\n\t"
        "xorb %%ah, %%ah\n\t"  // take it
        "int $0x16\n\t"
        "jmp 1b\n"
        "2:"
        :
        :
        : "ax", "memory", "cc");
}

}  // namespace dos

// The BIOS and DOS calls take their arguments in registers and are not promised to keep them, so
// each register passed counts as changed. The text mode comes back with no key left over from
// the show.
inline void set_video_mode(uint8_t mode) {
    if (mode == mode_text) dos::discard_typed_keys();
    uint16_t ax = mode;  // AH = 00h
    asm volatile("int $0x10" : "+a"(ax) : : "memory", "cc");
}

inline void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
    // ES = DS already, so ES:DX is the table.
    uint16_t ax = 0x1012;
    asm volatile("int $0x10" : "+a"(ax), "+b"(first), "+c"(count), "+d"(rgb) : : "memory", "cc");
}

inline uint8_t read_port(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
inline void write_port(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

inline uint8_t peek_screen(uint16_t offset) {
    uint8_t value;
    asm volatile("movb %%gs:%1, %0" : "=q"(value) : "m"(dos::screen_byte(offset)));
    return value;
}
inline void poke_screen(uint16_t offset, uint8_t value) {
    asm volatile("movb %1, %%gs:%0" : "=m"(dos::screen_byte(offset)) : "qi"(value));
}

// REP MOVSB from GS:SI to ES:DI: byte by byte, ascending (the start-up code cleared the
// direction flag). ES is switched to the video segment for the move and back again: the
// compiled code relies on ES = DS for string instructions of its own.
inline void move_screen(uint16_t dst, uint16_t src, uint16_t count) {
    uint32_t di = dst, si = src, cx = count;
    asm volatile(
        "pushw %%es\n\t"
        "pushw %%gs\n\t"
        "popw %%es\n\t"
        "rep movsb %%gs:(%%si), %%es:(%%di)\n\t"
        "popw %%es"
        : "+D"(di), "+S"(si), "+c"(cx));
}

inline void display_string(const char* text) {
    uint16_t ax = 0x0900;
    asm volatile("int $0x21" : "+a"(ax), "+d"(text) : : "memory", "cc");
}

[[noreturn]] inline void terminate(uint8_t return_code) {
    asm volatile("int $0x21" : : "a"(uint16_t{0x4C00} | return_code) : "memory");
    __builtin_unreachable();
}

}  // namespace pc
