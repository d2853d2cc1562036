#!/usr/bin/env python3
"""Writes the size-mark editor's three tool button images (32 x 32 RGBA PNG):
147 select (an arrow), 148 node edit (a line with square nodes), 149 size mark
(an edge with a V notch). Usage: make-tool-images.py OUTPUT_FOLDER"""
import struct
import sys
import zlib

SIZE = 32


def png(pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def canvas():
    return [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]


def dot(img, x, y, colour):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = colour


def line(img, x0, y0, x1, y1, colour, width=2):
    steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 + 1
    for i in range(steps + 1):
        t = i / steps
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for dx in range(width):
            for dy in range(width):
                dot(img, int(round(x)) + dx - width // 2, int(round(y)) + dy - width // 2, colour)


def inside(poly, x, y):
    c = False
    for i in range(len(poly)):
        (ax, ay), (bx, by) = poly[i], poly[(i + 1) % len(poly)]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            c = not c
    return c


def fill(img, poly, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            if inside(poly, x + 0.5, y + 0.5):
                img[y][x] = colour


INK = (40, 40, 40, 255)
BLUE = (30, 90, 200, 255)
RED = (220, 40, 40, 255)


def select():
    img = canvas()
    arrow = [(8, 4), (8, 26), (13, 21), (17, 29), (20, 27), (16, 20), (23, 20)]
    fill(img, arrow, INK)
    return img


def node():
    img = canvas()
    line(img, 5, 25, 16, 8, BLUE)
    line(img, 16, 8, 27, 22, BLUE)
    for cx, cy in ((5, 25), (16, 8), (27, 22)):
        for dx in range(-3, 3):
            for dy in range(-3, 3):
                dot(img, cx + dx, cy + dy, RED)
    return img


def marksize():
    img = canvas()
    line(img, 2, 10, 9, 10, INK)
    line(img, 9, 10, 12, 20, INK)
    line(img, 12, 20, 15, 10, INK)
    line(img, 15, 10, 18, 10, INK)
    line(img, 18, 10, 21, 20, INK)
    line(img, 21, 20, 24, 10, INK)
    line(img, 24, 10, 30, 10, INK)
    line(img, 2, 26, 30, 26, BLUE)
    return img


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, img in (("147", select()), ("148", node()), ("149", marksize())):
        with open(f"{folder}/{name}.png", "wb") as f:
            f.write(png(img))


if __name__ == "__main__":
    main()
