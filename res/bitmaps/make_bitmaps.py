#!/usr/bin/env python3
"""Draws the plug-in's bitmaps and writes them as 24-bit BMP files beside this script.

    python3 res/bitmaps/make_bitmaps.py

The BMP files are committed, so the build needs no Python; run this again after changing a drawing.
  logo.bmp         138  the maker's name, 112 x 24
  printer.bmp      139  a printer feeding a sheet
  folders.bmp      140  file folders (output to a file)
  exclamation.bmp  141  an exclamation mark (nothing was drawn)
  badge.bmp        143  the maker's initial in a badge
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# A 5 x 7 pixel font for the letters the drawings use.
GLYPHS = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
}

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class Canvas:
    def __init__(self, w, h, bg=WHITE):
        self.w, self.h = w, h
        self.px = [[bg for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1):
            self.put(x, y0, c)
            self.put(x, y1 - 1, c)
        for y in range(y0, y1):
            self.put(x0, y, c)
            self.put(x1 - 1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def triangle(self, a, b, c, col):
        xs = [a[0], b[0], c[0]]
        ys = [a[1], b[1], c[1]]

        def side(p, q, x, y):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

        for y in range(min(ys), max(ys) + 1):
            for x in range(min(xs), max(xs) + 1):
                s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
                if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0):
                    self.put(x, y, col)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def text(self, x, y, s, c, scale=1, gap=1):
        for ch in s:
            for gy, row in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(row):
                    if bit == "#":
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, c)
            x += (5 + gap) * scale

    def write_bmp(self, name):
        stride = (self.w * 3 + 3) // 4 * 4
        data = bytearray()
        for y in range(self.h - 1, -1, -1):  # bottom row first
            row = bytearray()
            for r, g, b in self.px[y]:
                row += bytes((b, g, r))
            row += bytes(stride - len(row))
            data += row
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(header + info + data)


def logo():
    blue = (0, 70, 150)
    c = Canvas(112, 24)
    c.rect(0, 0, 112, 24, blue)
    c.rect(0, 20, 112, 24, (0, 150, 200))
    # Three ink drops: cyan, magenta, yellow.
    for i, col in enumerate([(0, 200, 230), (220, 0, 140), (250, 220, 0)]):
        c.disc(9 + i * 9, 11, 3, col)
        c.triangle((6 + i * 9, 10), (12 + i * 9, 10), (9 + i * 9, 4), col)
    c.text(38, 3, "ZERNA", WHITE, scale=2, gap=1)
    return c


def printer():
    c = Canvas(96, 108)
    body, dark, sheet = (200, 200, 205), (90, 90, 100), WHITE
    # The sheet going in at the top.
    c.rect(22, 4, 74, 40, sheet)
    c.frame(22, 4, 74, 40, dark)
    for y in range(12, 36, 6):
        c.line(28, y, 68, y, (120, 120, 200))
    # The printer body.
    c.rect(6, 36, 90, 84, body)
    c.frame(6, 36, 90, 84, dark)
    c.rect(14, 44, 82, 48, dark)  # feed slot
    c.rect(14, 72, 82, 76, dark)  # exit slot
    c.disc(80, 60, 3, (0, 190, 60))  # ready light
    c.rect(16, 56, 50, 64, (150, 150, 160))  # panel
    # The printed sheet coming out.
    c.rect(18, 76, 78, 104, sheet)
    c.frame(18, 76, 78, 104, dark)
    for i, col in enumerate([(0, 200, 230), (220, 0, 140), (250, 220, 0), (40, 40, 40)]):
        c.rect(24 + i * 13, 84, 34 + i * 13, 98, col)
    return c


def folders():
    c = Canvas(72, 96)
    manila, edge = (240, 200, 110), (150, 110, 40)
    for dx, dy in [(14, 10), (4, 28)]:
        c.rect(dx, dy, dx + 22, dy + 6, manila)  # tab
        c.frame(dx, dy, dx + 22, dy + 6, edge)
        c.rect(dx, dy + 5, dx + 54, dy + 60, manila)
        c.frame(dx, dy + 5, dx + 54, dy + 60, edge)
        c.rect(dx + 6, dy + 1, dx + 48, dy + 10, WHITE)  # a sheet showing
        c.line(dx + 9, dy + 4, dx + 44, dy + 4, (120, 120, 200))
    return c


def exclamation():
    c = Canvas(72, 96)
    c.triangle((36, 12), (4, 78), (68, 78), (250, 210, 0))
    for a, b in [((36, 12), (4, 78)), ((4, 78), (68, 78)), ((68, 78), (36, 12))]:
        c.line(a[0], a[1], b[0], b[1], BLACK)
    c.text(28, 34, "!", BLACK, scale=5, gap=0)
    return c


def badge():
    c = Canvas(32, 32)
    c.disc(16, 16, 15, (0, 70, 150))
    c.text(11, 9, "Z", WHITE, scale=2, gap=0)
    return c


if __name__ == "__main__":
    logo().write_bmp("logo.bmp")
    printer().write_bmp("printer.bmp")
    folders().write_bmp("folders.bmp")
    exclamation().write_bmp("exclamation.bmp")
    badge().write_bmp("badge.bmp")
