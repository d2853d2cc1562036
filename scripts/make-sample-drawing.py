#!/usr/bin/env python3
"""Writes the sample shoe model the demo imports: five pieces in two sizes,
each a block with its outline (arcs as bulges), a stitch line, punch holes and
its name text "<piece>#<size>", placed by one INSERT each.

Usage: make-sample-drawing.py OUT.dxf
"""
import math
import sys

PIECES = {
    # name: (outline points with bulges (x, y, bulge), stitch line, holes)
    "Vamp": ([(0, 0, 0), (250, 0, 0.35), (250, 60, 0), (170, 135, 0.25), (60, 135, 0),
              (0, 70, 0.2)], [(20, 20), (120, 30), (230, 20)], [(60, 60), (100, 70), (140, 70)]),
    "Quarter": ([(0, 0, 0), (210, 0, 0), (210, 40, 0.3), (150, 105, 0), (20, 105, 0.15)],
                [(15, 15), (110, 20), (195, 15)], [(40, 80), (70, 80)]),
    "Tongue": ([(0, 0, 0), (80, 0, 0), (80, 130, 1.0), (0, 130, 0)],
               [(10, 10), (10, 120)], []),
    "Counter": ([(0, 0, 0), (180, 0, 0), (180, 30, 0.4), (0, 30, 0.2)],
                [(15, 10), (165, 10)], []),
    "Lining": ([(0, 0, 0), (230, 0, 0.3), (230, 55, 0), (150, 115, 0.2), (40, 115, 0),
                (0, 60, 0.15)], [], [(110, 60)]),
}
SIZES = {"38": 1.0, "40": 1.06}


def g(out, code, value):
    if isinstance(value, float):
        value = f"{value:.4f}"
    out.append(f"{code}\n{value}\n")


def block(out, name, text, pts, stitch, holes, scale):
    g(out, 0, "BLOCK"); g(out, 8, "0"); g(out, 2, name); g(out, 70, 0)
    g(out, 10, 0.0); g(out, 20, 0.0)
    g(out, 0, "LWPOLYLINE"); g(out, 8, "0"); g(out, 62, 7); g(out, 90, len(pts)); g(out, 70, 1)
    for x, y, b in pts:
        g(out, 10, x * scale); g(out, 20, y * scale)
        if b:
            g(out, 42, float(b))
    if stitch:
        g(out, 0, "LWPOLYLINE"); g(out, 8, "0"); g(out, 62, 5); g(out, 90, len(stitch))
        g(out, 70, 0)
        for x, y in stitch:
            g(out, 10, x * scale); g(out, 20, y * scale)
    for x, y in holes:
        g(out, 0, "CIRCLE"); g(out, 8, "0"); g(out, 62, 1)
        g(out, 10, x * scale); g(out, 20, y * scale); g(out, 40, 2.0)
    g(out, 0, "TEXT"); g(out, 8, "0"); g(out, 62, 3)
    g(out, 10, 20.0 * scale); g(out, 20, 40.0 * scale); g(out, 40, 6.0); g(out, 1, text)
    g(out, 0, "ENDBLK"); g(out, 8, "0")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    blocks, inserts = [], []
    y = 0.0
    for size, scale in SIZES.items():
        x = 0.0
        for name, (pts, stitch, holes) in PIECES.items():
            bname = f"{name}_{size}"
            block(blocks, bname, f"{name}#{size}", pts, stitch, holes, scale)
            g(inserts, 0, "INSERT"); g(inserts, 8, "0"); g(inserts, 2, bname)
            g(inserts, 10, x); g(inserts, 20, y)
            x += 300.0
        y += 200.0
    out = []
    g(out, 0, "SECTION"); g(out, 2, "HEADER"); g(out, 9, "$INSUNITS"); g(out, 70, 4)
    g(out, 0, "ENDSEC")
    g(out, 0, "SECTION"); g(out, 2, "BLOCKS"); out += blocks; g(out, 0, "ENDSEC")
    g(out, 0, "SECTION"); g(out, 2, "ENTITIES"); out += inserts; g(out, 0, "ENDSEC")
    g(out, 0, "EOF")
    with open(sys.argv[1], "w", newline="\r\n") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
