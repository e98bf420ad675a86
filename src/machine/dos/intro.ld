/* INTRO.COM: one flat image that DOS loads at offset 100h, the entry first. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.entry)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    __image_end = .;

    /* Not in the file: the start-up code zeroes it. */
    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "INTRO.COM has no start-up code for static constructors")
ASSERT(__bss_end <= 0xF000, "INTRO.COM leaves too little of its 64 KiB segment for the stack")
