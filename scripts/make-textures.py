#!/usr/bin/env python3
"""Draws the demo's three texture images (24-bit BMP, 128 x 128) into assets/."""
import math
import struct
import sys
from pathlib import Path

SIZE = 128


def write_bmp(path, pixel):
    """pixel(x, y) -> (r, g, b), y = 0 the top row; rows are stored bottom-up."""
    row_bytes = (SIZE * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(SIZE)):
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + info + data)


def checker(x, y):
    on = ((x // 16) + (y // 16)) % 2 == 0
    return (220, 40, 40) if on else (245, 235, 220)


def rings(x, y):
    d = math.hypot(x - SIZE / 2, y - SIZE / 2)
    t = 0.5 + 0.5 * math.sin(d / 3.0)
    return (int(120 + 80 * t), int(70 + 50 * t), int(30 + 20 * t))


def bricks(x, y):
    row = y // 16
    offset = 16 if row % 2 else 0
    mortar = y % 16 < 2 or (x + offset) % 32 < 2
    if mortar:
        return (200, 200, 190)
    shade = ((x + offset) // 32 * 37 + row * 53) % 40
    return (150 + shade, 60 + shade // 2, 40)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets"
    out.mkdir(parents=True, exist_ok=True)
    for name, fn in (("tekstura1.bmp", checker), ("tekstura2.bmp", rings), ("tekstura3.bmp", bricks)):
        write_bmp(out / name, fn)


if __name__ == "__main__":
    main()
