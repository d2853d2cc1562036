// AI path records to outline rings.
#include "libs/aireader/AiConversion.h"

#include "libs/curvemath/CurveMath.h"

#include <algorithm>
#include <map>

namespace plaquet::ai {

namespace {

// Calls line(i, i + 1) or curve(i) (points i to i + 3) for each segment of
// the path, pairing control points as the records do.
template <typename Line, typename Curve>
void forEachSegment(const AiPath& p, Line&& line, Curve&& curve) {
    // The shortest of the three arrays bounds the walk, so extra entries in longer arrays are
    // ignored.
    const size_t n = std::min({p.x.size(), p.y.size(), p.types.size()});
    auto isControl = [&](size_t i) { return p.types[i] == AiPath::kControl; };
    for (size_t i = 0; i + 1 < n;) {
        // An anchor, two controls and an anchor make one cubic. i then advances by 3, so the
        // cubic's end anchor starts the next segment. Anything else, such as a lone control point,
        // becomes a straight line to the next point. Example: types A C C A A give curve(0), then
        // line(3), then the walk stops at i = 4.
        if (!isControl(i) && isControl(i + 1) && i + 3 < n && isControl(i + 2) && !isControl(i + 3)) {
            curve(i);
            i += 3;
        } else {
            line(i);
            ++i;
        }
    }
}

ContourNode toContour(const AiPath& p) {
    ContourNode c;
    // Only the closed flag is set; no segment joining the last point to the first is added.
    c.setClosed(p.closed ? 1 : 0);
    // Made at its size: the drawing keeps its records as they are made.
    size_t segments = 0;
    // A first pass counts segment nodes, one per line and two per curve, so the vector can be
    // reserved at its final size.
    forEachSegment(
        p, [&](size_t) { segments += 1; }, [&](size_t) { segments += 2; });
    c.segments.reserve(segments);
    bool curves = false;
    forEachSegment(
        p,
        [&](size_t i) {
            c.segments.push_back(SegmentNode::line(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1]));
        },
        [&](size_t i) {
            // A curve is stored as two nodes: its start with the first control point, then the
            // second control point with its end.
            c.segments.push_back(
                SegmentNode::make(SegmentNode::kCurveStart, p.x[i], p.y[i], p.x[i + 1], p.y[i + 1]));
            c.segments.push_back(SegmentNode::make(SegmentNode::kCurveEnd, p.x[i + 2], p.y[i + 2],
                                                   p.x[i + 3], p.y[i + 3]));
            curves = true;
        });
    c.setKind(curves ? ContourNode::kKindCurves : ContourNode::kKindLines);
    curvemath::Box box = aiPathBox(p);
    c.setBox(box.minX, box.minY, box.maxX, box.maxY);
    return c;
}

}  // namespace

curvemath::Box aiPathBox(const AiPath& p) {
    curvemath::Box box;
    // A one-point path has no segments, so its point is added directly. An empty path leaves the
    // box as constructed.
    if (std::min({p.x.size(), p.y.size(), p.types.size()}) == 1)
        box.add({p.x[0], p.y[0]});
    forEachSegment(
        p,
        [&](size_t i) {
            box.add({p.x[i], p.y[i]});
            box.add({p.x[i + 1], p.y[i + 1]});
        },
        [&](size_t i) {
            curvemath::addCubicToBox({p.x[i], p.y[i]}, {p.x[i + 1], p.y[i + 1]},
                                     {p.x[i + 2], p.y[i + 2]}, {p.x[i + 3], p.y[i + 3]}, box);
        });
    return box;
}

PieceRing aiPathsToPieceRing(const AiPathList& paths) {
    PieceNode piece;
    std::map<uint32_t, size_t> layerOfColor;
    for (const auto& p : paths) {
        // Paths with fewer than two points yield no segment and are skipped.
        if (std::min({p.x.size(), p.y.size(), p.types.size()}) < 2)
            continue;
        // Each distinct colour gets one layer, in order of first appearance, with 1-based ordinals
        // capped at 65535. Later paths of the same colour join that colour's layer.
        auto [it, inserted] = layerOfColor.try_emplace(p.color, piece.layers.size());
        if (inserted) {
            LayerNode layer;
            layer.setOrdinal(static_cast<uint16_t>(std::min<size_t>(piece.layers.size() + 1, 65535)));
            layer.setColor(p.color);
            piece.layers.push_back(std::move(layer));
        }
        piece.layers[it->second].contours.push_back(toContour(p));
    }
    // With no usable path the ring is empty, rather than holding an empty piece.
    if (piece.layers.empty())
        return {};
    PieceRing ring;
    ring.push_back(std::move(piece));
    return ring;
}

}  // namespace plaquet::ai
