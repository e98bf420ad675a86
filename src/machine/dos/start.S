// Entry of INTRO.COM. DOS has loaded the file at offset 100h with CS = DS = ES = SS and SP near
// the top of the segment, but leaves whatever was in memory past the file.
#include "needs_386.inc"
    .code16
    .section .text.entry, "ax"
    .globl _start
_start:
    NEEDS_386
    cld
    movzwl %sp, %esp        // the compiled code addresses the stack through ESP
    movw $__bss_start, %di  // state that the image does not hold starts at zero
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw $0xA000, %ax       // GS: the video memory of mode 13h
    movw %ax, %gs
    jmp PROGRAM_MAIN
