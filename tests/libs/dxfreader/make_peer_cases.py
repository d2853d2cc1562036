#!/usr/bin/env python3
"""Writes DXF files with ezdxf and, for each, what a reader must find in it:
pieces with their names, texts and geometry boxes, computed by reading the
written file back with ezdxf. Usage: make_peer_cases.py OUTDIR

Piece rules checked here: every model-space INSERT (every cell of an array)
of a block with geometry is a piece named after the block, whose texts are
the block's texts then the insert's attributes; the other model-space
geometry is one piece with an empty name, holding the loose texts. Boxes
leave text out. $INSUNITS scales to millimetres."""
import json
import math
import sys
from pathlib import Path

import ezdxf
from ezdxf import bbox, disassemble
from ezdxf.lldxf.encoding import decode_dxf_unicode
from ezdxf.math import Vec3
from ezdxf.tools.text import plain_text

TEXT_TYPES = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF"}
UNITS_MM = {0: 1.0, 1: 25.4, 2: 304.8, 4: 1.0, 5: 10.0, 6: 1000.0}


def geometry_box(entities):
    flat = [e for e in disassemble.recursive_decompose(entities)
            if e.dxftype() not in TEXT_TYPES and e.dxftype() != "POINT"]
    if not flat:
        return None
    box = bbox.extents(flat)
    return [box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y]


def reduce(text):
    """The labels of pattern files are reduced to their values."""
    low = text.lower()
    for label in ("piece name:", "size:"):
        if low.startswith(label):
            return text[len(label):].strip()
    return text


def texts_of(entities):
    out = []
    for e in entities:
        t = e.dxftype()
        if t == "INSERT":
            out += texts_of(e.virtual_entities())
            out += [reduce(plain_text(a.dxf.text)) for a in e.attribs if a.dxf.text]
        elif t == "MTEXT":
            out += [reduce(p.strip()) for p in e.plain_text(split=True) if p.strip()]
        elif t in ("TEXT", "ATTRIB") and e.dxf.text:
            out.append(reduce(plain_text(decode_dxf_unicode(e.dxf.text))))
    return out


def has_geometry(block):
    for e in block:
        if e.dxftype() == "INSERT":
            if has_geometry(e.doc.blocks[e.dxf.name]):
                return True
        elif e.dxftype() not in TEXT_TYPES:
            return True
    return False


def expected(path, encoding=None):
    doc = ezdxf.readfile(path, encoding=encoding)
    scale = UNITS_MM.get(doc.header.get("$INSUNITS", 0), 1.0)
    pieces, loose, loose_texts = [], [], []
    for e in doc.modelspace():
        if e.dxftype() == "INSERT" and has_geometry(doc.blocks[e.dxf.name]):
            for cell in e.multi_insert():
                ents = list(cell.virtual_entities())
                texts = texts_of(ents) + texts_of(e.attribs)
                pieces.append({"name": decode_dxf_unicode(e.dxf.name), "texts": texts,
                               "bbox": geometry_box(ents)})
        elif e.dxftype() in TEXT_TYPES or e.dxftype() == "INSERT":
            loose_texts += texts_of([e])
        else:
            loose.append(e)
    if loose:
        pieces.append({"name": "", "texts": loose_texts, "bbox": geometry_box(loose)})
    for p in pieces:
        p["bbox"] = [v * scale for v in p["bbox"]]
    return pieces


def add_loose_entities(msp, version):
    msp.add_line((0, 0), (40, 10), dxfattribs={"color": 1})
    msp.add_arc((20, 30), 12, 15, 200, dxfattribs={"color": 2})
    msp.add_circle((70, 20), 8, dxfattribs={"color": 3})
    points = [(100, 0, 0.4), (130, 0, 0), (130, 25, -0.7), (100, 25, 0)]
    if version == "R12":
        msp.add_polyline2d(points, format="xyb", close=True)
    else:
        msp.add_lwpolyline(points, format="xyb", close=True, dxfattribs={"color": 5})
        msp.add_ellipse((40, 60), major_axis=(15, 6), ratio=0.4, dxfattribs={"color": 6})
        msp.add_ellipse((90, 60), major_axis=(0, 12), ratio=0.5, start_param=0.3,
                        end_param=4.0)
        msp.add_open_spline([(0, 80), (10, 95), (25, 70), (40, 90), (55, 78)], degree=3)
        msp.add_open_spline([(60, 80), (70, 100), (85, 75), (95, 92)], degree=2)
        msp.add_rational_spline([(100, 80), (100, 100), (120, 100)], weights=[1, 0.7071, 1],
                                degree=2)
        msp.add_mtext("{\\fArial|b1;Heel} counter\\Pline two", dxfattribs={"insert": (5, 5)})
    msp.add_text("loose note", dxfattribs={"insert": (1, 1), "height": 2.5})


def make_block_doc(version, name_prefix=""):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    vamp = doc.blocks.new(name_prefix + "VAMP", base_point=(5, 5))
    vamp.add_lwpolyline([(0, 0), (60, 0, 0.3), (60, 30), (0, 30)], format="xyb", close=True) \
        if version != "R12" else vamp.add_polyline2d([(0, 0, 0), (60, 0, 0.3), (60, 30, 0),
                                                      (0, 30, 0)], format="xyb", close=True)
    vamp.add_circle((15, 15), 4, dxfattribs={"color": 0})  # by block
    vamp.add_arc((45, 15), 6, 30, 250)
    vamp.add_text("vamp#x#38", dxfattribs={"insert": (2, 2)})
    vamp.add_attdef("SIZE", (2, 8), dxfattribs={"text": "40"})
    hole = doc.blocks.new(name_prefix + "HOLE")
    hole.add_circle((0, 0), 2)
    quarter = doc.blocks.new(name_prefix + "QUARTER")
    quarter.add_line((0, 0), (50, 0))
    quarter.add_line((50, 0), (50, 20))
    quarter.add_arc((25, 20), 25, 0, 180)
    quarter.add_blockref(name_prefix + "HOLE", (10, 10))
    quarter.add_blockref(name_prefix + "HOLE", (40, 10), dxfattribs={"xscale": 2, "yscale": 0.5})
    quarter.add_text("Piece Name: QTR", dxfattribs={"insert": (2, 2)})
    quarter.add_text("Size: 41", dxfattribs={"insert": (2, 6)})
    msp.add_blockref(name_prefix + "VAMP", (0, 0), dxfattribs={"color": 4})
    msp.add_blockref(name_prefix + "VAMP", (100, 0), dxfattribs={"rotation": 30, "xscale": 1.5,
                                                                 "yscale": 1.5})
    msp.add_blockref(name_prefix + "VAMP", (250, 0), dxfattribs={"xscale": -1})  # mirrored
    msp.add_blockref(name_prefix + "VAMP", (300, 0), dxfattribs={"xscale": 2, "yscale": 0.5})
    ref = msp.add_blockref(name_prefix + "VAMP", (0, 100))
    ref.add_auto_attribs({"SIZE": "42"})
    grid = msp.add_blockref(name_prefix + "QUARTER", (0, 200), dxfattribs={"rotation": 10})
    grid.grid(size=(2, 3), spacing=(40, 70))
    msp.add_blockref(name_prefix + "QUARTER", (400, 200), dxfattribs={"extrusion": (0, 0, -1)})
    return doc


def ocs_doc():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    mirrored = {"extrusion": (0, 0, -1)}
    msp.add_arc((20, 10), 10, 0, 90, dxfattribs=mirrored)
    msp.add_circle((-50, 5), 5, dxfattribs=mirrored)
    msp.add_lwpolyline([(0, 0, 0.5), (30, 0), (30, 20)], format="xyb", dxfattribs=mirrored)
    tilted = {"extrusion": Vec3(0.3, 0.2, 1).normalize()}
    msp.add_circle((0, 40), 10, dxfattribs=tilted)
    return doc


def ocs_elevation_doc(version):
    """Entities in tilted and mirrored object coordinate systems at an
    elevation, each in a block of its own (one piece each), and a tilted,
    raised insert of a block whose entities stand off its plane."""
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    tilted = Vec3(0.35, -0.2, 1).normalize()
    steep = Vec3(0.9, 0.3, 0.2).normalize()
    mirrored = Vec3(0, 0, -1)
    bulged = [(0, 0, 0.4), (40, 0, 0), (40, 25, -0.3), (0, 25, 0)]
    straight = [(0, 0), (30, 0), (30, 20), (0, 20)]

    def piece(name, add):
        blk = doc.blocks.new(name)
        add(blk)
        msp.add_blockref(name, (0, 0))

    for tag, ext in (("T", tilted), ("S", steep), ("M", mirrored)):
        attribs = {"extrusion": ext}
        if version == "R12":
            piece("PL2D_" + tag, lambda b: b.add_polyline2d(
                bulged, format="xyb", close=True, dxfattribs={**attribs, "elevation": (0, 0, 7.5)}))
            piece("PL2D_STRAIGHT_" + tag, lambda b: b.add_polyline2d(
                straight, close=True, dxfattribs={**attribs, "elevation": (0, 0, -12)}))
        else:
            piece("LWPL_" + tag, lambda b: b.add_lwpolyline(
                bulged, format="xyb", close=True, dxfattribs={**attribs, "elevation": 7.5}))
            piece("LWPL_STRAIGHT_" + tag, lambda b: b.add_lwpolyline(
                straight, close=True, dxfattribs={**attribs, "elevation": -12}))
            piece("ELLIPSE_" + tag, lambda b: b.add_ellipse(
                Vec3(10, 5, 9), major_axis=Vec3(20, 0, 0).cross(ext).normalize(20),
                ratio=0.5, dxfattribs={"extrusion": ext}))
        piece("CIRCLE_" + tag, lambda b: b.add_circle((5, 8, 6), 10, dxfattribs=attribs))
        piece("ARC_" + tag, lambda b: b.add_arc((5, 8, -4), 12, 20, 250, dxfattribs=attribs))
    # Two polylines of one piece at two elevations.
    def two_levels(b):
        if version == "R12":
            b.add_polyline2d(straight, close=True,
                             dxfattribs={"extrusion": tilted, "elevation": (0, 0, 3)})
            b.add_polyline2d(straight, close=True,
                             dxfattribs={"extrusion": tilted, "elevation": (0, 0, 40)})
        else:
            b.add_lwpolyline(straight, close=True, dxfattribs={"extrusion": tilted, "elevation": 3})
            b.add_lwpolyline(straight, close=True, dxfattribs={"extrusion": tilted, "elevation": 40})
    piece("TWO_LEVELS", two_levels)
    # A block whose entities stand off its plane, inserted tilted and raised.
    off = doc.blocks.new("OFF_PLANE", base_point=(2, 3, 1))
    off.add_line((0, 0, 5), (30, 0, -5))
    off.add_circle((10, 10, 0), 4, dxfattribs={"extrusion": (0, 0, 1)})
    off.add_circle((20, 10), 3, dxfattribs={"extrusion": (0, 0, 1)}).dxf.center = (20, 10, 8)
    off.add_text("raised", dxfattribs={"insert": (1, 1), "height": 2})
    msp.add_blockref("OFF_PLANE", (50, 20, 15), dxfattribs={
        "extrusion": tilted, "rotation": 25, "xscale": 1.5, "yscale": 1.5, "zscale": 1.5})
    msp.add_blockref("OFF_PLANE", (150, 20, -6), dxfattribs={"extrusion": mirrored, "rotation": 10})
    msp.add_text("tilted note", dxfattribs={"insert": (3, 4, 5), "extrusion": tilted, "height": 2})
    return doc


def text_doc(version, codepage):
    doc = ezdxf.new(version)
    if codepage:
        doc.header["$DWGCODEPAGE"] = codepage
    msp = doc.modelspace()
    blk = doc.blocks.new("鞋面")
    blk.add_lwpolyline([(0, 0), (50, 0), (50, 20), (0, 20)], close=True)
    blk.add_text("前帮 左", dxfattribs={"insert": (1, 1)})
    blk.add_text("尺码%%d 38", dxfattribs={"insert": (1, 5)})
    msp.add_blockref("鞋面", (0, 0))
    msp.add_line((100, 0), (120, 5))
    msp.add_text("后跟", dxfattribs={"insert": (100, 0)})
    return doc


def cases():
    # Millimetres unless a case says otherwise: ezdxf's default of metres
    # would make its own arc approximation the largest error.
    for name, doc, fmt in _cases():
        if name != "inches_R2013":
            doc.header["$INSUNITS"] = 4
        yield name, doc, fmt


def _cases():
    for version in ("R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"):
        doc = ezdxf.new(version)
        add_loose_entities(doc.modelspace(), version)
        yield f"entities_{version}", doc, "asc"
    yield "blocks_R12", make_block_doc("R12"), "asc"
    yield "blocks_R2010", make_block_doc("R2010"), "asc"
    yield "blocks_binary_R2010", make_block_doc("R2010"), "bin"
    doc = ezdxf.new("R12")
    add_loose_entities(doc.modelspace(), "R12")
    yield "entities_binary_R12", doc, "bin"
    yield "ocs_R2000", ocs_doc(), "asc"
    yield "ocs_elevation_R12", ocs_elevation_doc("R12"), "asc"
    yield "ocs_elevation_R2010", ocs_elevation_doc("R2010"), "asc"
    yield "gbk_R2000", text_doc("R2000", "ANSI_936"), "gbk"
    yield "utf8_R2018", text_doc("R2018", None), "asc"
    doc = ezdxf.new("R2013")
    doc.header["$INSUNITS"] = 1
    blk = doc.blocks.new("INCH")
    blk.add_lwpolyline([(0, 0), (4, 0, 0.5), (4, 2), (0, 2)], format="xyb", close=True)
    blk.add_circle((1, 1), 0.25)
    doc.modelspace().add_blockref("INCH", (1, 1), dxfattribs={"rotation": 15})
    yield "inches_R2013", doc, "asc"


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    manifest = []
    for name, doc, fmt in cases():
        path = out / f"{name}.dxf"
        if fmt == "gbk":
            doc.saveas(path, encoding="gbk")
        else:
            doc.saveas(path, fmt=fmt)
        # The GBK file's header says ANSI_1252 (ezdxf writes that whatever
        # it was asked for) while its texts are GBK: read as what it holds,
        # as our reader does when every text decodes in the narrow code page.
        manifest.append({"file": path.name,
                         "pieces": expected(path, "gbk" if fmt == "gbk" else None)})
    (out / "expected.json").write_text(json.dumps(manifest, ensure_ascii=False, indent=1),
                                       encoding="utf-8")


if __name__ == "__main__":
    main()
