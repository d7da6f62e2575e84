#!/usr/bin/env python3
"""Writes the engine's two 32x32 16-colour page icons (run once here; the .ico files are kept):
1000 the default viewer (a page with a frame), 1001 the current viewer (a page with a lens)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tools/icons'))
from ico16 import blank, write_icon  # noqa: E402


def icon(path, accent, lens):
    px = blank()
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
    write_icon(path, px)


icon('default_viewer.ico', 12, False)
icon('current_viewer.ico', 9, True)
