#!/usr/bin/env python3
"""Writes wib2.ico, the Windows program's icon, next to this script: the picture that
make_icons.py draws, as a 16 x 16 image in 24-bit colour, a 32 x 32 image in 256
colours and a 48 x 48 image in 24-bit colour, each with its transparency mask, and the
256 x 256 image as PNG (wib2-256.png, which make_icons.py writes), as Windows keeps its
largest icons. Needs nothing beyond Python."""
import os
import struct
from collections import Counter

from make_icons import render


def opaque(pixel):
    return pixel[3] >= 128


def pixels(rows, size):
    return [[rows[y][4 * x:4 * x + 4] for x in range(size)] for y in range(size)]


def padded(row):
    return row + b"\x00" * (-len(row) % 4)


def mask(grid, size):
    """The AND mask, bottom-up: 1 where the image is transparent."""
    out = b""
    for y in reversed(range(size)):
        bits = 0
        row = bytearray()
        for x in range(size):
            bits = (bits << 1) | (0 if opaque(grid[y][x]) else 1)
            if x % 8 == 7:
                row.append(bits)
                bits = 0
        out += padded(bytes(row))
    return out


def header(size, bits, colours):
    return struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, 0, 0, 0, colours, 0)


def image24(grid, size):
    body = b""
    for y in reversed(range(size)):
        row = b"".join(bytes((p[2], p[1], p[0])) if opaque(p) else b"\x00\x00\x00" for p in grid[y])
        body += padded(row)
    return header(size, 24, 0) + body + mask(grid, size)


def image8(grid, size):
    # Entry 0 is black, for the transparent pixels (black under the mask leaves the
    # background as it is); the most frequent colours make the rest, and the other
    # colours take their nearest entry.
    counts = Counter(tuple(p[:3]) for row in grid for p in row if opaque(p))
    palette = [(0, 0, 0)] + [c for c, _ in counts.most_common(255)]
    palette += [(0, 0, 0)] * (256 - len(palette))

    def nearest(c):
        return min(range(1, 256), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], c)))

    index = {}
    body = b""
    for y in reversed(range(size)):
        row = bytearray()
        for p in grid[y]:
            if not opaque(p):
                row.append(0)
                continue
            c = tuple(p[:3])
            if c not in index:
                index[c] = nearest(c)
            row.append(index[c])
        body += padded(bytes(row))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header(size, 8, 256) + table + body + mask(grid, size)


def write_ico(path):
    with open(os.path.join(os.path.dirname(path), "wib2-256.png"), "rb") as png:
        jumbo = png.read()
    images = [(16, 0, 24, image24(pixels(render(16), 16), 16)),
              (32, 0, 8, image8(pixels(render(32), 32), 32)),
              (48, 0, 24, image24(pixels(render(48), 48), 48)),
              (256, 0, 32, jumbo)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, colours, bits, data in images:
        # A width or height of 256 is written as 0.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data),
                           offset)
        offset += len(data)
    out += b"".join(data for *_, data in images)
    with open(path, "wb") as ico:
        ico.write(out)


if __name__ == "__main__":
    write_ico(os.path.join(os.path.dirname(os.path.abspath(__file__)), "wib2.ico"))
