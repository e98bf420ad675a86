/* The packed INTRO.COM: the stub and its stream, one flat image at offset 100h. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.entry)) }
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) }
}

/* The moved copy must not overlap the file it is copied from, and must leave room for the
   stack below the top of the segment. */
ASSERT(__packed_end - 0x100 <= UNPACKED_SIZE, "the packed INTRO.COM is larger than the program")
ASSERT(0x100 + UNPACKED_SIZE + (__packed_end - 0x100) <= 0xF000,
       "the packed INTRO.COM's moved copy leaves too little room for the stack")
