// Placed layouts with figures known by hand, for the material-use, export
// and recovery tests.
#pragma once

#include "../../model/RingFixtures.h"
#include "model/Project.h"
#include "platform/TextCodec.h"

#include <cmath>
#include <vector>

namespace plaquet::test {

inline ContourNode rectContour(double x, double y, double w, double h) {
    return polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}, true);
}

/// A closed circle of four Bezier quarters (a standard approximation).
inline ContourNode circleContour(double cx, double cy, double r) {
    const double k = 0.5522847498 * r;
    const double p[4][6] = {{cx + r, cy, cx + r, cy + k, cx + k, cy + r},
                            {cx, cy + r, cx - k, cy + r, cx - r, cy + k},
                            {cx - r, cy, cx - r, cy - k, cx - k, cy - r},
                            {cx, cy - r, cx + k, cy - r, cx + r, cy - k}};
    const double end[4][2] = {{cx, cy + r}, {cx - r, cy}, {cx, cy - r}, {cx + r, cy}};
    ContourNode c;
    for (int i = 0; i < 4; ++i) {
        c.segments.push_back(
            SegmentNode::make(SegmentNode::kCurveStart, p[i][0], p[i][1], p[i][2], p[i][3]));
        c.segments.push_back(
            SegmentNode::make(SegmentNode::kCurveEnd, p[i][4], p[i][5], end[i][0], end[i][1]));
    }
    c.setClosed(1);
    c.setKind(ContourNode::kKindCurves);
    return c;
}

inline PieceNode rectPiece(const char* name, double w, double h) {
    return piece(name, {layer(1, {rectContour(0, 0, w, h)}, 255)});
}

/// One drawing of `pieces` (names UTF-8, size "38"), each placed once at the
/// given offsets, left foot.
struct Placement {
    PieceNode piece;
    const char* name;
    double x, y;
};
inline Project placedProject(const std::vector<Placement>& placements) {
    Project p;
    DrawingRecord d;
    d.setPath("/data/layout.dxf");
    for (const Placement& pl : placements) {
        d.pieces.push_back(pl.piece);
        d.counts.push_back(PieceCount::withDefaults(utf8ToNarrow(pl.name), "38"));
    }
    d.rebuildWorkingPieces();
    p.drawings.push_back(d);
    for (size_t i = 0; i < placements.size(); ++i) {
        p.placed.add(PlacedPiece::make(p.drawings[0].pieces[i], 0, int32_t(i), 1));
        p.placed[i].moveBy(placements[i].x, placements[i].y);
    }
    return p;
}

} // namespace plaquet::test
