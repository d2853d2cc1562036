// Small rings for the model tests, built through the record setters.
#pragma once

#include "model/OutlineRecords.h"

#include <initializer_list>
#include <utility>

namespace plaquet::test {

using Pt = std::pair<double, double>;

/// A contour of lines through the points (open unless `closed`).
inline ContourNode polyline(std::initializer_list<Pt> pts, bool closed = false) {
    ContourNode c;
    const Pt* prev = nullptr;
    for (const Pt& p : pts) {
        if (prev)
            c.segments.push_back(SegmentNode::line(prev->first, prev->second, p.first, p.second));
        prev = &p;
    }
    c.setClosed(closed ? 1 : 0);
    return c;
}

/// A closed contour holding one cubic Bezier p0..p3 closed by a line back.
inline ContourNode curveLoop(Pt p0, Pt p1, Pt p2, Pt p3) {
    ContourNode c;
    c.segments.push_back(
        SegmentNode::make(SegmentNode::kCurveStart, p0.first, p0.second, p1.first, p1.second));
    c.segments.push_back(
        SegmentNode::make(SegmentNode::kCurveEnd, p2.first, p2.second, p3.first, p3.second));
    c.segments.push_back(SegmentNode::line(p3.first, p3.second, p0.first, p0.second));
    c.setClosed(1);
    c.setKind(ContourNode::kKindCurves);
    return c;
}

inline LayerNode layer(uint16_t ordinal, std::initializer_list<ContourNode> contours,
                       uint32_t color = 0) {
    LayerNode l;
    l.setOrdinal(ordinal);
    l.setColor(color);
    l.contours = contours;
    return l;
}

inline PieceNode piece(const char* name, std::initializer_list<LayerNode> layers) {
    PieceNode p;
    p.setName(name);
    p.layers = layers;
    return p;
}

/// A square piece of side `side` with a curved inner contour.
inline PieceNode squarePiece(const char* name, double side = 40) {
    return piece(name,
                 {layer(1, {polyline({{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}}, true)}),
                  layer(2, {curveLoop({5, 5}, {5, 20}, {20, 20}, {20, 5})}, 0xFFFFFF)});
}

} // namespace plaquet::test
