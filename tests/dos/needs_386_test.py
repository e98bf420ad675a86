#!/usr/bin/env python3
"""The processor check at the start of INTRO.COM (packed and unpacked alike), and the boot
disk's code.

objdump decodes the first instructions as the 8086's: every one up to the check's last branch
must be an 8086 instruction (no operand or address size prefix, no FS or GS, no 0Fh opcode). Then
a small model of the 8086 runs those bytes as each processor class would: the FLAGS register's
bits 12-15 as an 8086 or 80186 (always set), a 286 in real mode (always clear) and a 386 (IOPL
and NT free, bit 15 clear) keep them. Before the 386 the program must print its message through
INT 21h AH = 09h and end through INT 21h AX = 4C01h; on the 386 it must go on past the check
with the stack and the flags it had. No emulator here gives a real 8086 or 286 (QEMU's and
DOSBox's processors are 386 and later), hence the model, which knows only the instructions the
check may use: any other one stops it, as a failure unless the check has passed.

The boot code is all 8086 code (assembled with `.arch i8086`): its first instruction must jump
over the parameter block to 8086 instructions."""

import argparse
import re
import subprocess
import sys

MESSAGE = b"INTRO.COM needs a 386 or later.\r\n"
EIGHT_086 = {"pushf", "popf", "push", "pop", "xor", "and", "cmp", "test", "mov", "je", "jne",
             "jmp", "int", "cli", "sti", "cld", "ljmp"}
FLAGS_KEPT = {"8086": (0x0FD5, 0xF002), "286": (0x0FD5, 0x0002), "386": (0x7FD5, 0x0002)}
START_FLAGS = 0x0202  # IF set, as DOS leaves it


class Failure(Exception):
    pass


def decode(path, start, count):
    """The first `count` instructions as objdump decodes them for the 8086:
    (address, bytes, mnemonic)."""
    listing = subprocess.run(
        ["objdump", "-D", "-b", "binary", "-m", "i8086", f"--adjust-vma={start:#x}", path],
        check=True, capture_output=True, text=True).stdout
    result = []
    for line in listing.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\s+((?:[0-9a-f]{2} )+)\s*(\S+)?", line)
        if m and m.group(3):
            result.append((int(m.group(1), 16), bytes.fromhex(m.group(2)), m.group(3)))
        if len(result) == count:
            break
    return result


def check_decoded(path):
    """The instructions up to the second conditional branch, the check's last."""
    branches = 0
    for address, code, mnemonic in decode(path, 0x100, 40):
        if mnemonic not in EIGHT_086 or code[0] in (0x0F, 0x64, 0x65, 0x66, 0x67):
            raise Failure(f"{path}: {mnemonic} ({code.hex()}) at {address:#x}, before the "
                          f"processor check's branch, is no 8086 instruction")
        if mnemonic in ("je", "jne"):
            branches += 1
            if branches == 2:
                return address
    raise Failure(f"{path}: no processor check's two branches among the first instructions")


class Model:
    """The few 8086 instructions of the check, with FLAGS kept as `processor` keeps them."""

    def __init__(self, program, processor):
        self.memory = bytearray(0x10000)
        self.memory[0x100:0x100 + len(program)] = program
        self.ip, self.sp, self.flags = 0x100, 0xFFFE, START_FLAGS
        self.regs = [0] * 8  # AX CX DX BX SP BP SI DI; SP kept apart
        self.keep, self.force = FLAGS_KEPT[processor]
        self.output, self.exit_code = b"", None

    def byte(self):
        value = self.memory[self.ip]
        self.ip = (self.ip + 1) & 0xFFFF
        return value

    def word(self):
        return self.byte() | self.byte() << 8

    def push(self, value):
        self.sp = (self.sp - 2) & 0xFFFF
        self.memory[self.sp:self.sp + 2] = value.to_bytes(2, "little")

    def pop(self):
        value = int.from_bytes(self.memory[self.sp:self.sp + 2], "little")
        self.sp = (self.sp + 2) & 0xFFFF
        return value

    def set_zf(self, result):
        self.flags = self.flags & ~0x40 | (0x40 if result == 0 else 0)

    def reg8(self, n):
        return self.regs[n & 3] >> (8 * (n >> 2)) & 0xFF

    def set_reg8(self, n, value):
        shift = 8 * (n >> 2)
        self.regs[n & 3] = self.regs[n & 3] & ~(0xFF << shift) | value << shift

    def jump_if(self, taken):
        offset = self.byte()
        if taken:
            self.ip = (self.ip + offset - (0x100 if offset & 0x80 else 0)) & 0xFFFF

    def interrupt(self, number):
        ah = self.regs[0] >> 8
        if number == 0x21 and ah == 0x09:
            end = self.memory.index(b"$", self.regs[2])
            self.output += bytes(self.memory[self.regs[2]:end])
        elif number == 0x21 and ah == 0x4C:
            self.exit_code = self.regs[0] & 0xFF
        else:
            raise Failure(f"INT {number:02X}h AH={ah:02X}h, which the check does not call")

    def step(self):
        """Runs one instruction; False where it is none the model knows (it is left unrun)."""
        at, op = self.ip, self.byte()
        if op == 0x9C:
            self.push(self.flags)
        elif op == 0x9D:
            self.flags = self.pop() & self.keep | self.force
        elif 0x50 <= op <= 0x57 and op != 0x54:
            self.push(self.regs[op - 0x50])
        elif 0x58 <= op <= 0x5F and op != 0x5C:
            self.regs[op - 0x58] = self.pop()
        elif op in (0x31, 0x33) and self.memory[self.ip] >> 6 == 3:
            modrm = self.byte()
            a, b = modrm & 7, modrm >> 3 & 7
            self.regs[a if op == 0x31 else b] = self.regs[a] ^ self.regs[b]
            self.set_zf(self.regs[a if op == 0x31 else b])
        elif op == 0x80 and self.memory[self.ip] >> 6 == 3 and self.memory[self.ip] >> 3 & 7 in (4, 7):
            modrm = self.byte()
            value, imm = self.reg8(modrm & 7), self.byte()
            if modrm >> 3 & 7 == 4:
                self.set_reg8(modrm & 7, value & imm)
                self.set_zf(value & imm)
            else:
                self.set_zf(value - imm)
        elif op == 0xF6 and self.memory[self.ip] >> 3 & 0x1F == 0x18:  # test r8, imm8
            modrm = self.byte()
            self.set_zf(self.reg8(modrm & 7) & self.byte())
        elif 0xB0 <= op <= 0xB7:
            self.set_reg8(op - 0xB0, self.byte())
        elif 0xB8 <= op <= 0xBF and op != 0xBC:
            self.regs[op - 0xB8] = self.word()
        elif op in (0x74, 0x75):
            self.jump_if(bool(self.flags & 0x40) == (op == 0x74))
        elif op == 0xEB:
            self.jump_if(True)
        elif op == 0xCD:
            self.interrupt(self.byte())
        else:
            self.ip = at
            return False
        return True

    def run(self):
        for _ in range(200):
            if self.exit_code is not None or not self.step():
                return
        raise Failure("the check runs on and on")


def check_model(path):
    with open(path, "rb") as f:
        program = f.read()
    for processor in ("8086", "286", "386"):
        model = Model(program, processor)
        model.run()
        if processor != "386":
            if model.output != MESSAGE or model.exit_code != 1:
                raise Failure(f"{path} on a {processor}: printed {model.output!r}, ended with "
                              f"{model.exit_code}; expected {MESSAGE!r} and return code 1")
        elif model.exit_code is not None or model.output:
            raise Failure(f"{path} on a 386: printed {model.output!r}, ended with "
                          f"{model.exit_code}")
        elif model.sp != 0xFFFE or model.flags != START_FLAGS:
            raise Failure(f"{path} on a 386: past the check with SP {model.sp:#x} and FLAGS "
                          f"{model.flags:#x}, not FFFEh and {START_FLAGS:#x}")
    return model.ip


def check_boot_code(path):
    (address, code, mnemonic), = decode(path, 0x7C00, 1)
    if mnemonic != "jmp" or code[0] != 0xEB:
        raise Failure(f"{path}: starts with {mnemonic}, not a short jump over the parameter block")
    target = address + 2 + code[1]
    listing = decode(path, 0x7C00, 200)
    following = [entry for entry in listing if entry[0] >= target][:12]
    for at, instruction, name in following:
        if name not in EIGHT_086 or instruction[0] in (0x0F, 0x64, 0x65, 0x66, 0x67):
            raise Failure(f"{path}: {name} ({instruction.hex()}) at {at:#x} is no 8086 "
                          f"instruction")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", action="append", required=True)
    parser.add_argument("--boot-code", required=True)
    options = parser.parse_args()
    try:
        for path in options.com:
            branch = check_decoded(path)
            went_on = check_model(path)
            print(f"{path}: 8086 code up to the check's branch at {branch:#x}; an 8086 and a "
                  f"286 get the message and return code 1, a 386 goes on at {went_on:#x}")
        check_boot_code(options.boot_code)
        print(f"{options.boot_code}: a short jump over the parameter block to 8086 code")
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
