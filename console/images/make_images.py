#!/usr/bin/env python3
"""Writes the console's icon, its three button pictures and the five settings page icons
(run once here; the files are kept)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tools/icons'))
from ico16 import blank, write_bitmap, write_icon  # noqa: E402


def icon(path):
    px = blank()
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
    write_icon(path, px)


def bitmap(path, draw):
    w, h = 20, 18
    px = blank(w, h, 7)
    draw(px, w, h)
    write_bitmap(path, px)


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


def page_icon(path, draw):
    px = blank()
    draw(px)
    write_icon(path, px)


def folder(px):
    for y in range(8, 26):
        for x in range(3, 29):
            edge = x in (3, 28) or y in (8, 25) or (y == 12 and x > 14)
            if y < 12 and x > 14:
                continue
            px[y][x] = 0 if edge else 11


def button_row(px):
    for i in range(3):
        left = 3 + i * 9
        for y in range(10, 22):
            for x in range(left, left + 8):
                px[y][x] = 0 if x in (left, left + 7) or y in (10, 21) else 7
        for y in range(13, 19):
            for x in range(left + 2, left + 6):
                px[y][x] = (4, 2, 1)[i]


def letter_a(px):
    for y in range(5, 27):
        half = (y - 5) // 2
        for x in (15 - half, 16 + half):
            if 0 <= x < 32:
                px[y][x] = 0
                if x + 1 < 32:
                    px[y][x + 1] = 0
        if y in (18, 19):
            for x in range(16 - half, 16 + half):
                px[y][x] = 0


def palette(px):
    for (cx, cy, c) in [(10, 10, 9), (21, 10, 10), (10, 21, 12), (21, 21, 11)]:
        for y in range(32):
            for x in range(32):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 20:
                    px[y][x] = c


def monitor(px):
    for y in range(4, 23):
        for x in range(3, 29):
            px[y][x] = 0 if x in (3, 28) or y in (4, 22) else (1 if y > 6 else 4)
    for y in range(23, 28):
        for x in range(12, 20):
            px[y][x] = 8


page_icon('defaultdir.ico', folder)
page_icon('buttonbar.ico', button_row)
page_icon('fonts.ico', letter_a)
page_icon('colors.ico', palette)
page_icon('display.ico', monitor)
