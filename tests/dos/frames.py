"""Pictures of the intro as the machines record them: DOSBox screenshots (8-bit indexed PNG),
QEMU screendumps (as 6-bit planes, qemu_harness.py)
and intro-capture dumps (per frame the 768 DAC bytes, 6 bits a component, then the 64000
screen bytes)."""

import struct
import zlib

WIDTH, HEIGHT = 320, 200
SCREEN_BYTES = WIDTH * HEIGHT
DAC_BYTES = 768
DUMP_FRAME_BYTES = DAC_BYTES + SCREEN_BYTES


class Picture:
    """A palette (256 x R, G, B, 8 bits each) and 320 x 200 palette indices."""

    def __init__(self, palette, pixels):
        self.palette = bytes(palette)
        self.pixels = bytes(pixels)

    def __eq__(self, other):
        return self.palette == other.palette and self.pixels == other.pixels

    def rows(self, first, last):
        """The pixels of rows first to last inclusive."""
        return self.pixels[first * WIDTH:(last + 1) * WIDTH]


def expand_component(v):
    """A 6-bit DAC component as the 8-bit value a screen shows."""
    return (v << 2) | (v >> 4)


def read_dump(path, first=1):
    """Yields (frame number, Picture) for every frame of an intro-capture dump whose first frame
    is frame `first` (intro-capture --from)."""
    with open(path, "rb") as f:
        number = first - 1
        while True:
            block = f.read(DUMP_FRAME_BYTES)
            if not block:
                return
            if len(block) != DUMP_FRAME_BYTES:
                raise ValueError(f"{path}: truncated frame after frame {number}")
            number += 1
            palette = bytes(expand_component(v) for v in block[:DAC_BYTES])
            yield number, Picture(palette, block[DAC_BYTES:])


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_indexed_png(path):
    """A 320 x 200 8-bit indexed PNG as a Picture; ValueError for anything else."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, header, palette, idat = 8, None, b"", []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None or header[:4] != (WIDTH, HEIGHT, 8, 3) or header[6] != 0:
        raise ValueError(f"{path}: not a {WIDTH}x{HEIGHT} 8-bit indexed PNG: {header}")
    palette = palette.ljust(DAC_BYTES, b"\0")[:DAC_BYTES]

    raw = zlib.decompress(b"".join(idat))
    pixels = bytearray()
    previous = bytearray(WIDTH)
    for r in range(HEIGHT):
        start = r * (WIDTH + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + WIDTH])
        for i in range(WIDTH):
            left = row[i - 1] if i else 0
            up = previous[i]
            up_left = previous[i - 1] if i else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + _paeth(left, up, up_left)) & 0xFF
            elif kind != 0:
                raise ValueError(f"{path}: unknown PNG filter {kind}")
        pixels += row
        previous = row
    return Picture(palette, pixels)


def read_dump_6bit(path, count=None):
    """The frames of an intro-capture dump as (palette, pixels): the 768 DAC bytes, 6 bits a
    component as the DAC holds them, and the 64000 screen bytes; at most `count` frames."""
    result = []
    with open(path, "rb") as f:
        while count is None or len(result) < count:
            block = f.read(DUMP_FRAME_BYTES)
            if len(block) < DUMP_FRAME_BYTES:
                break
            result.append((block[:DAC_BYTES], block[DAC_BYTES:]))
    return result


def render_6bit(palette, pixels):
    """The picture as three planes (R, G, B) of 6-bit components."""
    return [pixels.translate(bytes(palette[3 * i + c] for i in range(256))) for c in range(3)]


def _rows_agree(planes, candidates):
    """Whether every pixel of `planes` is the pixel of one of the candidate pictures there."""
    for y in range(HEIGHT):
        row = slice(y * WIDTH, (y + 1) * WIDTH)
        seen = [p[row] for p in planes]
        if any(all(c[i][row] == seen[i] for i in range(3)) for c in candidates):
            continue
        for x in range(y * WIDTH, (y + 1) * WIDTH):
            pixel = (planes[0][x], planes[1][x], planes[2][x])
            if not any((c[0][x], c[1][x], c[2][x]) == pixel for c in candidates):
                return False
    return True


def match_frame(planes, dump_frames):
    """The frame (numbered from 1) that a picture of the screen shows, as (number, exact): exact
    where it is that frame in every pixel, not exact where it is that frame being drawn over the
    one before (each pixel the one or the other, in either palette). None where it is neither."""
    for number, (palette, pixels) in enumerate(dump_frames, start=1):
        if render_6bit(palette, pixels) == planes:
            return number, True
    for number in range(2, len(dump_frames) + 1):
        palette, pixels = dump_frames[number - 1]
        old_palette, old_pixels = dump_frames[number - 2]
        candidates = [render_6bit(palette, pixels), render_6bit(old_palette, old_pixels)]
        if palette != old_palette:
            candidates += [render_6bit(palette, old_pixels), render_6bit(old_palette, pixels)]
        if _rows_agree(planes, candidates):
            return number, False
    return None
