// The compression of the packed INTRO.COM: LZ77 with an optimal parse, in a bit stream that the
// unpacking stub (unpack_stub.S) decodes in a few dozen bytes of 8086 code.
//
// The stream mixes whole bytes and single bits. Bits come from control bytes, most significant
// first; a control byte is read from the stream at the moment the decoder needs a bit and has
// none left, so it stands just before the bytes that follow that moment. Tokens:
//   0, byte                   a literal: the byte itself
//   1, gamma(h), byte l,      a match: copy `length` bytes from `offset` bytes back, with
//      gamma(length - 1)      offset - 1 = (h - 1) * 256 + l and length >= 2
// gamma(v), v >= 1, is v's binary digits after the leading 1, each one preceded by a 1 bit, then
// a 0 bit: 1 is "0", 2 is "1 0 0", 3 is "1 1 0", 5 is "1 0 1 1 0". There is no end marker: the
// decoder stops at the unpacked size.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace packer {

// The shortest stream this format has for `data` (every offset, every length considered).
std::vector<uint8_t> lz_pack(const std::vector<uint8_t>& data);

// The reference decoder: `size` bytes from `stream`, or nothing where the stream ends early or
// a match reaches before the start.
std::optional<std::vector<uint8_t>> lz_unpack(const std::vector<uint8_t>& stream, size_t size);

}  // namespace packer
