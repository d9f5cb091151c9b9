#!/usr/bin/env python3
"""Draws the wib2 icon (a page of hex bytes under a magnifying glass) and writes
wib2-16.png, wib2-32.png, wib2-48.png and wib2-256.png next to this script (the sizes
Windows shows: small, large, extra large and jumbo). Needs nothing beyond Python."""
import math
import os
import struct
import zlib

SUPERSAMPLE = 4

PAPER = (255, 255, 255)
PAPER_EDGE = (96, 104, 120)
FOLD = (214, 220, 230)
BYTES = [(40, 80, 160), (200, 60, 50), (40, 80, 160), (60, 140, 70)]
RING = (20, 70, 170)
LENS = (190, 225, 255)
HANDLE = (70, 50, 40)


def inside_page(x, y):
    # Page from (4, 2) to (22, 29) in the 32-unit design space, top-right corner folded.
    return 4 <= x <= 22 and 2 <= y <= 29 and (x - 16) + (8 - y) <= 6


def on_page_edge(x, y):
    if not inside_page(x, y):
        return False
    return x < 5.2 or x > 20.8 or y < 3.2 or y > 27.8 or (x - 16) + (8 - y) > 4.3


def in_fold(x, y):
    return 16 <= x <= 22 and 2 <= y <= 8 and (x - 16) + (8 - y) <= 6 and x - 16 <= y - 2


def byte_colour(x, y, size):
    # Rows of short bars standing for hex byte pairs.
    rows = [7, 11, 15, 19, 23] if size >= 32 else [8, 14, 20]
    height = 2 if size >= 32 else 3
    for index, top in enumerate(rows):
        if top <= y < top + height:
            for column, left in enumerate((7, 12)):
                if left <= x < left + 4 and not (index == 0 and column == 1 and size >= 32):
                    return BYTES[(index + column) % len(BYTES)]
    return None


def sample(x, y, size):
    """Colour at design point (x, y), or None for transparent."""
    cx, cy, radius = 20.5, 19.5, 6.5
    ring = 2.0 if size >= 32 else 2.6
    d = math.hypot(x - cx, y - cy)
    # Handle: a thick segment from the ring towards the bottom-right corner.
    hx0, hy0, hx1, hy1 = cx + 4.6, cy + 4.6, 30.0, 30.0
    t = max(0.0, min(1.0, ((x - hx0) * (hx1 - hx0) + (y - hy0) * (hy1 - hy0)) /
                     ((hx1 - hx0) ** 2 + (hy1 - hy0) ** 2)))
    if math.hypot(x - (hx0 + t * (hx1 - hx0)), y - (hy0 + t * (hy1 - hy0))) <= 1.9:
        return HANDLE
    if radius - ring <= d <= radius:
        return RING
    under_lens = d < radius - ring
    colour = None
    if inside_page(x, y):
        colour = PAPER_EDGE if on_page_edge(x, y) else PAPER
        if in_fold(x, y):
            colour = FOLD
        bar = byte_colour(x, y, size)
        if bar is not None and not on_page_edge(x, y):
            colour = bar
    if under_lens:
        # The lens magnifies: show the bytes behind it larger, tinted blue.
        mx, my = cx + (x - cx) * 0.6, cy + (y - cy) * 0.6
        bar = byte_colour(mx, my, size) if inside_page(mx, my) else None
        base = bar if bar is not None else (PAPER if colour is not None else LENS)
        colour = tuple((3 * b + l) // 4 for b, l in zip(base, LENS))
    return colour


def render(size):
    unit = 32.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) / SUPERSAMPLE) * unit
                    y = (py + (sy + 0.5) / SUPERSAMPLE) * unit
                    c = sample(x, y, size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = SUPERSAMPLE * SUPERSAMPLE
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // n))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for size in (16, 32, 48, 256):
        write_png(os.path.join(here, "wib2-%d.png" % size), size, render(size))
