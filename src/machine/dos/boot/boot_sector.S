// The boot disk's own code: the boot sector (with the FAT12 floppy's parameter block) and the
// loader in the sectors reserved after it. The BIOS loads the boot sector at 0000:7C00h with DL
// = the drive it booted from (00h for a floppy, 80h for a hard disk or a USB stick); it loads
// the loader, which finds INTRO.COM in the root folder, follows its clusters through the FAT and
// loads it as DOS would: a PSP at PROGRAM_SEGMENT:0 with INT 20h at offset 0, the file at 100h,
// CS = DS = ES = SS, SP = FFFEh with a zero word at the top. INT 20h and INT 21h AH = 09h and
// 4Ch come from the loader, INT 10h and 16h from the BIOS. After the program ends, a key
// restarts the PC (INT 19h).
//
// All of it is the 8086's code, so on any PC it gets as far as INTRO.COM's own check for a 386.
    .code16
    .arch i8086

    .equ RESERVED_SECTORS, 4          // this sector and the loader's
    .equ STACK_TOP, 0x7C00
    .equ FAT_BUFFER, 0x9000           // up to 9 sectors
    .equ ROOT_BUFFER, 0xB400          // up to 14 sectors
    .equ PROGRAM_SEGMENT, 0x0FF0      // the program at 10000h: no sector read crosses 64 KiB
    .equ MAX_PROGRAM, 0xF000          // the most bytes of a .COM file loaded, room for its stack
    .equ RETRIES, 3

    .section .text
    .globl _start
_start:
    jmp start
    nop
// The BIOS parameter block of a 1.44 MB floppy, with its extension. The disk image is laid
// out from it (make_boot_disk reads it); the loader reads the disk through it.
oem_name:           .ascii "INTRO1.0"
bytes_per_sector:   .word 512
sectors_per_cluster:.byte 1
reserved_sectors:   .word RESERVED_SECTORS
fat_count:          .byte 2
root_entries:       .word 224
total_sectors:      .word 2880
media:              .byte 0xF0
sectors_per_fat:    .word 9
sectors_per_track:  .word 18          // replaced by the BIOS's geometry where it gives one
heads:              .word 2
hidden_sectors:     .long 0
total_sectors_32:   .long 0
drive:              .byte 0           // the BIOS's drive, kept here once booted
                    .byte 0
                    .byte 0x29        // the three fields below are there
volume_serial:      .long 0x1A2B3C4D
volume_label:       .ascii "INTRO      "
file_system:        .ascii "FAT12   "

start:
    cli
    xorw %ax, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movw $STACK_TOP, %sp
    sti
    cld
    ljmp $0, $1f                      // CS:IP = 0000:7Cxxh, whatever the BIOS jumped with
1:  movb %dl, drive

    // LBA reads where the BIOS has INT 13h's extensions for this drive, the BIOS's own CHS
    // geometry otherwise (the parameter block's where it gives none).
    movb $0x41, %ah
    movw $0x55AA, %bx
    int $0x13
    jc chs
    cmpw $0xAA55, %bx
    jne chs
    testb $1, %cl                     // the disk address packet functions
    jz chs
    incb use_lba
    jmp load_loader
chs:
    movb $0x08, %ah
    movb drive, %dl
    pushw %es
    int $0x13                         // CL 0-5: sectors a track, DH: the last head
    popw %es
    jc load_loader
    andw $0x3F, %cx
    jz load_loader
    movw %cx, sectors_per_track
    movb %dh, %dl
    xorb %dh, %dh
    incw %dx
    movw %dx, heads

load_loader:
    movw $1, %ax
    movw $loader, %bx
    movw $RESERVED_SECTORS - 1, %cx
    call read_sectors
    jmp loader

// Reads CX sectors from LBA AX on to ES:BX; AX and BX end past them.
read_sectors:
    call read_sector
    incw %ax
    addw $512, %bx
    loop read_sectors
    ret

// Reads the sector at LBA AX to ES:BX, trying again after a reset; a message if it cannot.
read_sector:
    pushw %ax
    pushw %cx
    pushw %dx
    pushw %si
    pushw %bp
    movw $RETRIES, %bp
retry:
    pushw %ax
    cmpb $0, use_lba
    je 2f
    movw %ax, packet_lba
    movw %bx, packet_offset
    movw %es, packet_segment
    movw $packet, %si
    movb $0x42, %ah
    jmp 3f
2:  xorw %dx, %dx
    divw sectors_per_track            // AX = track, DX = sector in it
    movw %dx, %cx
    incw %cx                          // CL = sector, from 1
    xorw %dx, %dx
    divw heads                        // AX = cylinder, DX = head
    movb %dl, %dh
    movb %al, %ch                     // CH = cylinder bits 0-7
    rorb %ah
    rorb %ah
    andb $0xC0, %ah
    orb %ah, %cl                      // CL 6-7 = cylinder bits 8-9
    movw $0x0201, %ax                 // read one sector
3:  movb drive, %dl
    int $0x13
    popw %ax
    jnc 4f
    decw %bp
    jz read_error
    pushw %ax
    xorb %ah, %ah                     // reset the drive, then try again
    movb drive, %dl
    int $0x13
    popw %ax
    jmp retry
4:  popw %bp
    popw %si
    popw %dx
    popw %cx
    popw %ax
    ret

read_error:
    movw $read_error_text, %si
// Prints the text at SI, then how to restart, and restarts the PC at a key.
fail:
    xorw %ax, %ax
    movw %ax, %ds
    call print
restart:
    movw $restart_text, %si
    call print
    xorb %ah, %ah
    int $0x16
    int $0x19
1:  hlt                               // where the BIOS cannot boot again
    jmp 1b

// Prints the text at DS:SI up to a zero byte, by the BIOS.
print:
    lodsb
    testb %al, %al
    jz 1f
    movb $0x0E, %ah
    movw $0x0007, %bx
    int $0x10
    jmp print
1:  ret

use_lba:        .byte 0
packet:         .byte 0x10, 0
                .word 1               // sectors
packet_offset:  .word 0
packet_segment: .word 0
packet_lba:     .word 0, 0, 0, 0
read_error_text:.asciz "\r\nThe disk cannot be read."
restart_text:   .asciz "\r\nPress any key to restart.\r\n"

    .org 510
    .word 0xAA55

// The loader, in the reserved sectors after the boot sector.
loader:
    movw reserved_sectors, %ax        // the FATs
    movw sectors_per_fat, %cx
    movw $FAT_BUFFER, %bx
    call read_sectors
    movb fat_count, %cl               // the root folder, after every copy of the FAT
    decb %cl
    movw sectors_per_fat, %dx
1:  jcxz 2f
    addw %dx, %ax
    loop 1b
2:  movw root_entries, %cx
    addw $15, %cx
    movb $4, %dl
    xchgw %dx, %cx
    shrw %cl, %dx                     // root sectors = entries / 16, rounded up
    movw %dx, %cx
    movw $ROOT_BUFFER, %bx
    call read_sectors
    movw %ax, data_lba                // the first cluster's sector

    movw root_entries, %dx
    movw $ROOT_BUFFER, %bx
find:
    cmpb $0, (%bx)
    je not_found                      // the end of the folder
    testb $0x18, 11(%bx)              // neither a volume label nor a folder
    jnz 1f
    movw %bx, %si
    movw $program_name, %di
    movw $11, %cx
    repe cmpsb
    je found
1:  addw $32, %bx
    decw %dx
    jnz find
not_found:
    movw $not_found_text, %si
    jmp fail

found:
    cmpw $0, 30(%bx)                  // the size's high word
    jne too_large
    movw 28(%bx), %ax
    cmpw $MAX_PROGRAM, %ax
    ja too_large
    addw $511, %ax
    movb $9, %cl
    shrw %cl, %ax
    movw %ax, %bp                     // sectors left to read
    movw 26(%bx), %di                 // the first cluster
    movw $PROGRAM_SEGMENT, %ax
    movw %ax, %es
    movw $0x100, %bx
    testw %bp, %bp
    jz loaded
next_cluster:
    cmpw $2, %di                      // a cluster of data, not free, bad or the end
    jb damaged
    cmpw $0xFF0, %di
    jae damaged
    movw %di, %ax                     // its first sector: data_lba + (cluster - 2) * size
    subw $2, %ax
    movb sectors_per_cluster, %cl
    xorb %ch, %ch
    mulw %cx
    addw data_lba, %ax
1:  call read_sector
    incw %ax
    addw $512, %bx
    decw %bp
    jz loaded
    loop 1b
    movw %di, %si                     // the next cluster: 12 bits at cluster * 1.5
    shrw %si
    addw %di, %si
    movw FAT_BUFFER(%si), %ax
    testw $1, %di
    jz 2f
    movb $4, %cl
    shrw %cl, %ax
2:  andw $0x0FFF, %ax
    movw %ax, %di
    jmp next_cluster

too_large:
    movw $too_large_text, %si
    jmp fail
damaged:
    movw $damaged_text, %si
    jmp fail

loaded:
    xorw %di, %di                     // the PSP: zeroes, INT 20h at 0, the end of memory at 2,
    movw $128, %cx                    // an empty command line at 80h
    xorw %ax, %ax
    rep stosw
    movw $0x20CD, %es:0
    int $0x12                         // kilobytes of memory below 640K
    movb $6, %cl
    shlw %cl, %ax
    movw %ax, %es:2
    movb $0x0D, %es:0x81
    cli
    movw $int20, 0x20 * 4
    movw %ds, 0x20 * 4 + 2
    movw $int21, 0x21 * 4
    movw %ds, 0x21 * 4 + 2
    movw $PROGRAM_SEGMENT, %ax
    movw %ax, %ds
    movw %ax, %ss
    xorw %sp, %sp
    xorw %bx, %bx
    pushw %bx                         // a RET from the program reaches INT 20h at PSP:0
    sti
    pushw %ax
    movw $0x100, %ax
    pushw %ax
    xorw %ax, %ax
    xorw %cx, %cx
    xorw %dx, %dx
    xorw %si, %si
    xorw %di, %di
    xorw %bp, %bp
    lret

// INT 20h: the program ends, return code 0.
int20:
    xorb %al, %al
    jmp ended

// INT 21h: AH = 09h prints the text at DS:DX up to "$"; AH = 4Ch ends the program with return
// code AL. Any other function returns with CF set.
int21:
    cmpb $0x4C, %ah
    je ended
    cmpb $0x09, %ah
    je display_string
    pushw %bp
    movw %sp, %bp
    orb $1, 6(%bp)                    // CF in the caller's flags
    popw %bp
    iret
display_string:
    pushw %bx
    pushw %si
    movw %dx, %si
    cld                               // IRET gives the caller its own flags back
1:  lodsb
    cmpb $'$', %al
    je 2f
    movb $0x0E, %ah
    movw $0x0007, %bx
    int $0x10
    jmp 1b
2:  popw %si
    popw %bx
    movb $0x09, %ah                   // as DOS: AL = "$"
    iret

ended:
    cli
    xorw %bx, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %ss
    movw $STACK_TOP, %sp
    sti
    cld
    jmp restart

program_name:   .ascii "INTRO   COM"
data_lba:       .word 0
not_found_text: .asciz "\r\nINTRO.COM is not on this disk."
too_large_text: .asciz "\r\nINTRO.COM is too large to load."
damaged_text:   .asciz "\r\nINTRO.COM is damaged: its clusters end before its size."

    .org RESERVED_SECTORS * 512
