#!/usr/bin/env python3
"""Writes the engine's two 32x32 16-colour page icons (run once; the .ico files are kept):
1000 the default viewer (a page with a frame), 1001 the current viewer (a page with a lens)."""
import struct

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def icon(path, accent, lens):
    px = [[15] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            if x in (4, 27) or y in (2, 29):
                px[y][x] = 0
            elif 7 < x < 24 and 6 < y < 26 and y % 3 == 0:
                px[y][x] = 8
    for y in range(32):
        for x in range(32):
            d = (x - 19) ** 2 + (y - 19) ** 2
            if lens and 25 <= d <= 36:
                px[y][x] = accent
            elif not lens and 14 <= x <= 24 and 14 <= y <= 24 and (x in (14, 24) or y in (14, 24)):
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


icon('default_viewer.ico', 12, False)
icon('current_viewer.ico', 9, True)
