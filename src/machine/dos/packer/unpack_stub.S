// The packed INTRO.COM: this stub, then the program compressed by pack-com (lz_pack.h has the
// format). DOS loads it at 100h; the stub moves the whole file up past the end of the unpacked
// program, goes on in the moved copy, unpacks the program to 100h and jumps to it, with SP as
// DOS set it. Unpacking is done in 8086 code, after the same processor check as the program's.
#include "../needs_386.inc"
    .include "packed_sizes.inc"   // UNPACKED_SIZE, PACKED_STREAM_SIZE
    .globl UNPACKED_SIZE

    .code16
    .section .text.entry, "ax"
    .globl _start, __packed_end
_start:
    NEEDS_386
    .arch i8086
    .equ MOVE, UNPACKED_SIZE      // the copy lies past every byte the program unpacks to
    cld
    movw $_start, %si
    movw $_start + MOVE, %di
    movw $__packed_end - _start, %cx
    rep movsb
    movw $unpack + MOVE, %ax
    jmp *%ax

unpack:
    movw $stream + MOVE, %si
    movw $0x100, %di
    movb $0x80, %bl               // no bits left: the next one reads a control byte
next:
    call bit
    jc match
    movsb                         // a literal
    jmp more
match:
    call gamma                    // CX = h
    decw %cx
    movb %cl, %ch
    lodsb
    movb %al, %cl                 // CX = offset - 1
    movw %di, %dx
    subw %cx, %dx
    decw %dx                      // DX = where the match starts
    call gamma                    // CX = length - 1
    incw %cx
    pushw %si
    movw %dx, %si
    rep movsb                     // byte by byte: a match may overlap what it writes
    popw %si
more:
    cmpw $0x100 + UNPACKED_SIZE, %di
    jb next
    movw $0x100, %ax
    jmp *%ax

// CX = gamma(v): while a 1 bit comes, CX = CX * 2 + the next bit.
gamma:
    movw $1, %cx
1:  call bit
    jnc 2f
    call bit
    adcw %cx, %cx
    jmp 1b
2:  ret

// CF = the next bit. BL holds the bits left with a 1 below them; when only that 1 is left, the
// next control byte comes in with a new 1 behind it (INC keeps CF).
bit:
    addb %bl, %bl
    jnz 3f
    movb (%si), %bl
    incw %si
    adcb %bl, %bl
3:  ret

stream:
    .incbin "packed_stream.lz"
__packed_end:
