#!/usr/bin/env python3
"""Draws the pictures of docs/tooth-codes.md: each tooth code cut into a strip
of outline by the real tooth-code module (through plaquet-tool teeth), written
as SVG files into docs/images/.

Usage: make-tooth-pictures.py PLAQUET_TOOL [OUTPUT_FOLDER]"""
import json
import os
import subprocess
import sys

# A piece edge: the bottom side of a 60 x 20 mm rectangle (inside above it
# in the drawing, where y grows downwards: the rectangle spans y 0..20).
STRIP = "0 0;60 0;60 20;0 20"
ARC = ";".join(
    "%.4f %.4f" % (30 + 40 * __import__("math").cos(a / 180 * 3.141592653589793),
                   45 - 40 * __import__("math").sin(a / 180 * 3.141592653589793))
    for a in range(0, 181, 3)) + ";-10 45;-10 60;70 60;70 45"

PICTURES = [
    ("tooth-V", STRIP, (20, 0), "V", ["--inward"]),
    ("tooth-U", STRIP, (20, 0), "U", ["--inward"]),
    ("tooth-H", STRIP, (20, 0), "H", ["--inward"]),
    ("tooth-VUH-inward", STRIP, (12, 0), "VUH", ["--inward"]),
    ("tooth-VUH-outward", STRIP, (12, 0), "VUH", ["--outward"]),
    ("tooth-curve", ARC, (30, 5), "VVUH", ["--inward"]),
]


def run(tool, outline, at, pattern, extra):
    cmd = [tool, "teeth", "--outline", outline, "--at", str(at[0]), str(at[1]),
           "--pattern", pattern] + extra
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def svg(points, out, view):
    x0, y0, x1, y1 = view
    scale = 10
    w, h = (x1 - x0) * scale, (y1 - y0) * scale
    path = " ".join("%s%.3f,%.3f" % ("M" if i == 0 else "L", (x - x0) * scale, (y - y0) * scale)
                    for i, (x, y) in enumerate(points)) + " Z"
    ox, oy = (out[0] - x0) * scale, (out[1] - y0) * scale
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w:.0f}" height="{h:.0f}" '
            f'viewBox="0 0 {w:.0f} {h:.0f}">\n'
            f'<rect width="100%" height="100%" fill="white"/>\n'
            f'<path d="{path}" fill="#e8eefc" stroke="black" stroke-width="2"/>\n'
            f'<circle cx="{ox:.1f}" cy="{oy:.1f}" r="5" fill="red"/>\n</svg>\n')


def main():
    tool = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(__file__), "..", "docs", "images")
    for name, outline, at, pattern, extra in PICTURES:
        r = run(tool, outline, at, pattern, extra)
        view = (5, -6, 45, 8) if outline == STRIP else (-12, -0, 72, 50)
        with open(os.path.join(folder, name + ".svg"), "w") as f:
            f.write(svg(r["outline"], r["out"], view))


if __name__ == "__main__":
    main()
