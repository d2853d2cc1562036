// The benchmarks' pieces from synthetic outlines: closed line contours and a
// one-layer piece moved to the origin.
#pragma once

#include "bench/common/PieceOutline.h"
#include "model/OutlineRecords.h"
#include "model/RingOperations.h"

namespace plaquet::bench {

/// The outline, its points times `scale`, as a closed contour of lines.
inline ContourNode closedContour(const Outline& o, double scale = 1) {
    ContourNode c;
    for (size_t i = 0; i < o.size(); ++i) {
        const auto& a = o[i];
        const auto& b = o[(i + 1) % o.size()];
        c.segments.push_back(SegmentNode::line(a.first * scale, a.second * scale, b.first * scale,
                                               b.second * scale));
    }
    c.setClosed(1);
    return c;
}

/// A piece named "piece" of one layer (ordinal 1) holding the outline times
/// `scale`, moved so that its box starts at the origin.
inline PieceNode outlinePiece(const Outline& o, double scale = 1) {
    LayerNode l;
    l.setOrdinal(1);
    l.contours.push_back(closedContour(o, scale));
    PieceNode p;
    p.setName("piece");
    p.layers.push_back(l);
    const Bounds b = pieceBounds(p);
    scaleOffset(p.layers, 1, 1, -b.minX, -b.minY);
    pieceBounds(p);
    return p;
}

} // namespace plaquet::bench
