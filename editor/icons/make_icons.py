#!/usr/bin/env python3
"""Writes the editor's 32x32 16-colour icons (run once; the .ico files are kept)."""
import struct

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def icon(path, frame_colour, accent, basic):
    px = [[15] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            if x in (2, 29) or y in (2, 29):
                px[y][x] = 0
            elif 2 < x < 29 and 2 < y < 8:
                px[y][x] = frame_colour
            elif 5 < x < 26 and y > 10 and y < 27 and y % 4 == 0:
                px[y][x] = 0 if x < 20 or y % 8 else accent
    if basic:  # a "B" mark in the corner
        for y in range(18, 27):
            for x in (21, 22):
                px[y][x] = accent
        for x in range(21, 26):
            for y in (18, 22, 26):
                px[y][x] = accent
    rows = b''
    for y in reversed(range(32)):
        row = px[y]
        rows += bytes((row[x] << 4) | row[x + 1] for x in range(0, 32, 2))
    mask = bytes(4 * 32)  # fully opaque
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 4, 0, len(rows) + len(mask), 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in VGA)
    image = header + palette + rows + mask
    data = struct.pack('<HHH', 0, 1, 1)
    data += struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(image), 22)
    with open(path, 'wb') as f:
        f.write(data + image)


icon('frame_plain.ico', 4, 9, False)
icon('frame_basic.ico', 1, 12, True)
icon('document_plain.ico', 6, 9, False)
icon('document_basic.ico', 2, 12, True)
icon('keys_page.ico', 5, 11, False)
icon('toolbar_page.ico', 3, 10, False)
