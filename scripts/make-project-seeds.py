#!/usr/bin/env python3
"""Writes small unscrambled project files (".zrprj" form) packed by hand,
independently of the C++ writer: the fuzz seeds of fuzz_project and the
fixtures of the plaquet-tool project tests.

Usage: scripts/make-project-seeds.py [OUTPUT_FOLDER]
"""
import os
import struct
import sys


def u32(v):
    return struct.pack("<I", v)


def segment(kind, x0, y0, x1, y1):
    b = bytearray(64)
    struct.pack_into("<h", b, 0, kind)
    struct.pack_into("<dd", b, 8, x0, y0)
    struct.pack_into("<dd", b, 32, x1, y1)
    return bytes(b)


def contour(segments, closed, kind):
    xs = [v for s in segments for v in (s[1], s[3])]
    ys = [v for s in segments for v in (s[2], s[4])]
    b = bytearray(72)
    struct.pack_into("<II", b, 0, closed, kind)
    struct.pack_into("<dd", b, 8, min(xs), min(ys))
    struct.pack_into("<dd", b, 32, max(xs), max(ys))
    return bytes(b) + u32(len(segments)) + b"".join(segment(*s) for s in segments)


def layer(ordinal, color, contours, source_index=0):
    b = bytearray(68)
    struct.pack_into("<HxxI", b, 0, ordinal, color)
    struct.pack_into("<h", b, 22, source_index)
    return bytes(b) + u32(len(contours)) + b"".join(contours)


def piece(name, layers):
    b = bytearray(72)
    b[: len(name)] = name
    return bytes(b) + u32(len(layers)) + b"".join(layers)


def ring(pieces):
    return u32(len(pieces)) + b"".join(pieces)


def count(name, size, lp=10, lc=0, rp=10, rc=0, foot=1, hidden=0):
    b = bytearray(204)
    b[: len(name)] = name
    b[120 : 120 + len(size)] = size
    struct.pack_into("<6i", b, 180, lp, lc, rp, rc, foot, hidden)
    return bytes(b)


def record(box, drawing, piece_index, foot):
    b = bytearray(56)
    struct.pack_into("<4d3i", b, 8, *box, drawing, piece_index, foot)
    return bytes(b)


def path(p):
    b = bytearray(260)
    b[: len(p)] = p
    return bytes(b)


def project_file(payload):
    return u32(len(payload)) + payload


SQUARE = [(0, 0, 0, 40, 0), (0, 40, 0, 40, 30), (0, 40, 30, 0, 30), (0, 0, 30, 0, 0)]
CURVE = [(1, 5, 5, 5, 20), (2, 20, 20, 20, 5), (0, 20, 5, 5, 5)]
VAMP = "鞋面".encode("gbk")


def one_drawing():
    pieces = [piece(VAMP, [layer(1, 0, [contour(SQUARE[:2], 0, 0)])])]
    return project_file(
        u32(0) + u32(0) + u32(1)
        + path(b"/data/model-a.dxf") + u32(1) + count(VAMP, b"38.5") + ring(pieces) + u32(0))


def placed_and_merged():
    outline = layer(1, 0, [contour(SQUARE, 1, 0)])
    inner = layer(2, 0xFFFFFF, [contour(CURVE, 1, 3)])
    p0 = piece(b"vamp", [outline, inner])
    p1 = piece(b"quarter", [outline])
    merged = piece(b"vamp", [layer(1, 0, [contour(SQUARE, 1, 0)], source_index=1), inner])
    payload = (
        u32(1) + ring([p0, p1])
        + u32(2) + record((0, 0, 40, 30), 0, 0, 1) + record((50, 0, 90, 30), 1, 1, 2)
        + u32(2)
        + path(b"/data/model-a.dxf") + u32(2) + count(b"vamp", b"38", lc=1)
        + count(b"quarter", b"38", rc=1, foot=2) + ring([p0, p1]) + u32(1) + ring([merged])
        + path(b"/data/model-b.plt") + u32(1) + count(b"tongue", b"10", hidden=1)
        + ring([p1]) + u32(0))
    return project_file(payload)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "fuzz", "corpus", "fuzz_project")
    os.makedirs(out, exist_ok=True)
    a = one_drawing()
    files = {
        "one-drawing.zrprj": a,
        "placed-and-merged.zrprj": placed_and_merged(),
        # Damaged: length field says more than the file holds.
        "truncated.zrprj": a[:200],
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
