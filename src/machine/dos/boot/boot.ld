/* The boot disk's code: the boot sector at 7C00h, where the BIOS loads it, and the loader in
   the sectors after it, one flat image. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
    . = 0x7C00;
    .text : { KEEP(*(.text)) }
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) *(.data) *(.bss) }
}
