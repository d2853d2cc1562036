#!/usr/bin/env python3
"""Reads a layout export with ezdxf and prints what it finds as JSON:
polylines with their layer, closed flag and points, texts with their layer,
alignment point and height. Exit code 3 when ezdxf is not installed."""
import json
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(3)

doc = ezdxf.readfile(sys.argv[1])
out = {"version": doc.dxfversion, "layers": sorted(l.dxf.name for l in doc.layers),
       "polylines": [], "texts": []}
for e in doc.modelspace():
    if e.dxftype() == "POLYLINE":
        out["polylines"].append({"layer": e.dxf.layer, "closed": bool(e.is_closed),
                                 "points": [[v.dxf.location.x, v.dxf.location.y]
                                            for v in e.vertices]})
    elif e.dxftype() == "TEXT":
        p = e.dxf.align_point if e.dxf.hasattr("align_point") else e.dxf.insert
        out["texts"].append({"layer": e.dxf.layer, "text": e.dxf.text,
                             "x": p.x, "y": p.y, "height": e.dxf.height})
json.dump(out, sys.stdout, ensure_ascii=False)
