#!/usr/bin/env python3
"""Writes the rebuild's four hourglass cursors (run once here; the files are kept).

Each is a 32x32 monochrome cursor with its hot spot in the middle; the sand
runs from the upper bulb into the lower one across the frames.
"""
import struct

W = H = 32
T, B, WH = 0, 1, 2  # transparent, black, white


def frame(step):
    px = [[T] * W for _ in range(H)]
    top, bottom, left, right = 3, 28, 8, 23
    for y in range(top, bottom + 1):
        if y in (top, top + 1, bottom - 1, bottom):  # the two end plates
            for x in range(left - 1, right + 2):
                px[y][x] = B
            continue
        # The glass narrows towards the middle row.
        mid = (top + bottom) / 2
        half = 1 + int(abs(y - mid) * (right - left) / (bottom - top))
        cx = (left + right + 1) / 2
        lo, hi = int(cx - half), int(cx + half) - 1
        px[y][lo] = px[y][hi] = B
        upper = y < mid
        # Sand: the upper bulb empties from its top, the lower fills from its floor.
        level_upper = top + 2 + step * 3
        level_lower = bottom - 2 - step * 3
        sand = (upper and y >= level_upper) or (not upper and y > level_lower)
        for x in range(lo + 1, hi):
            px[y][x] = B if sand else WH
    return px


def write_cursor(path, px):
    xor_rows, and_rows = [], []
    for y in reversed(range(H)):
        xo = an = 0
        xbits, abits = bytearray(), bytearray()
        for x in range(W):
            xo = (xo << 1) | (1 if px[y][x] == WH else 0)
            an = (an << 1) | (1 if px[y][x] == T else 0)
            if x % 8 == 7:
                xbits.append(xo)
                abits.append(an)
                xo = an = 0
        xor_rows.append(bytes(xbits))
        and_rows.append(bytes(abits))
    image = struct.pack('<IiiHHIIiiII', 40, W, H * 2, 1, 1, 0, 0, 0, 0, 0, 0)
    image += bytes([0, 0, 0, 0, 255, 255, 255, 0]) + b''.join(xor_rows) + b''.join(and_rows)
    header = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', W, H, 2, 0, W // 2, H // 2, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(header + entry + image)


for i in range(4):
    write_cursor('busy%d.cur' % (i + 1), frame(i))
