#!/usr/bin/env python3
"""Writes the editor's 32x32 16-colour icons (run once here; the .ico files are kept)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tools/icons'))
from ico16 import blank, write_icon  # noqa: E402


def icon(path, frame_colour, accent, basic):
    px = blank()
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
    write_icon(path, px)


icon('frame_plain.ico', 4, 9, False)
icon('frame_basic.ico', 1, 12, True)
icon('document_plain.ico', 6, 9, False)
icon('document_basic.ico', 2, 12, True)
icon('keys_page.ico', 5, 11, False)
icon('toolbar_page.ico', 3, 10, False)
