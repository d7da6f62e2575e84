#!/usr/bin/env python3
"""Writes the console's icon and its three button pictures (run once; the files are kept)."""
import struct

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
PALETTE = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in VGA)


def packed_rows(px, width):
    rows = b''
    for y in reversed(range(len(px))):
        row = px[y] + [0] * ((8 - width % 8) % 8)
        data = bytes((row[x] << 4) | row[x + 1] for x in range(0, len(row), 2))
        rows += data + bytes((4 - len(data) % 4) % 4)
    return rows


def icon(path):
    px = [[15] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            if 3 <= x <= 28 and 5 <= y <= 24 and (x in (3, 28) or y in (5, 24)):
                px[y][x] = 0
            elif 3 < x < 28 and 5 < y < 9:
                px[y][x] = 4
            elif 5 < x < 26 and 10 < y < 23 and (x - 6) % 7 < 5 and (y - 11) % 4 < 2:
                px[y][x] = 6
            elif 12 <= x <= 19 and 25 <= y <= 28:
                px[y][x] = 8
    rows = packed_rows(px, 32)
    mask = bytes(4 * 32)
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 4, 0, len(rows) + len(mask), 0, 0, 16, 0)
    image = header + PALETTE + rows + mask
    data = struct.pack('<HHH', 0, 1, 1)
    data += struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(image), 22)
    with open(path, 'wb') as f:
        f.write(data + image)


def bitmap(path, draw):
    w, h = 20, 18
    px = [[7] * w for _ in range(h)]
    draw(px, w, h)
    rows = packed_rows(px, w)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(rows), 0, 0, 16, 0)
    offset = 14 + len(info) + len(PALETTE)
    head = struct.pack('<2sIHHI', b'BM', offset + len(rows), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(head + info + PALETTE + rows)


def printer(px, w, h):
    for y in range(h):
        for x in range(w):
            if 5 <= x <= 14 and 1 <= y <= 6:
                px[y][x] = 15 if 5 < x < 14 and y > 1 else 0
            elif 2 <= x <= 17 and 7 <= y <= 13:
                px[y][x] = 0 if x in (2, 17) or y in (7, 13) else 8
            elif 5 <= x <= 14 and 14 <= y <= 16:
                px[y][x] = 15 if 5 < x < 14 and y < 16 else 0


def chart(px, w, h):
    for y in range(h):
        for x in range(w):
            if x == 2 or y == 16:
                px[y][x] = 0
            elif 4 <= x <= 6 and y >= 9:
                px[y][x] = 9
            elif 9 <= x <= 11 and y >= 4:
                px[y][x] = 12
            elif 14 <= x <= 16 and y >= 11:
                px[y][x] = 10


def question(px, w, h):
    for y in range(h):
        for x in range(w):
            dx, dy = x - 9.5, y - 8.5
            if dx * dx + dy * dy <= 72:
                px[y][x] = 4
    for (x, y) in [(8, 4), (9, 3), (10, 3), (11, 4), (12, 5), (12, 6), (11, 7), (10, 8),
                   (10, 9), (10, 10), (10, 13), (9, 4), (10, 4), (11, 5), (11, 6), (9, 13)]:
        px[y][x] = 15


icon('qconapi.ico')
bitmap('print.bmp', printer)
bitmap('chart.bmp', chart)
bitmap('help.bmp', question)
