// Synthetic shoe pieces for the demo, the UI tests and the benchmarks: an
// outline with one Bezier edge, an inner line and a punched hole, each in its
// own colour layer, with the box minimum at (0, 0).
#pragma once

#include "model/DrawingRecord.h"
#include "model/Project.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace plaquet::sample {

inline constexpr uint32_t kOutlineColor = 0x000000; // black
inline constexpr uint32_t kInnerColor = 0xC04000;   // blue (Windows RGB: red is the low byte)
inline constexpr uint32_t kHoleColor = 0x0000E0;    // red

inline ContourNode closedPolygon(const std::vector<std::pair<double, double>>& pts) {
    ContourNode c;
    for (size_t i = 0; i < pts.size(); ++i) {
        auto [x0, y0] = pts[i];
        auto [x1, y1] = pts[(i + 1) % pts.size()];
        c.segments.push_back(SegmentNode::line(x0, y0, x1, y1));
    }
    c.setClosed(1);
    return c;
}

/// A vamp-like piece of about `w` x `h` mm whose outline has `segments` lines
/// plus one Bezier across its top.
inline PieceNode piece(const std::string& name, double w, double h, int segments = 48) {
    PieceNode p;
    p.setName(name);
    segments = std::max(segments, 8);
    // Lower outline: half an ellipse with a bulge, from (w, h/3) round to (0, h/3).
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i <= segments; ++i) {
        double a = std::numbers::pi * i / segments;
        double bulge = 1 + 0.08 * std::sin(3 * a);
        pts.emplace_back(w / 2 + w / 2 * std::cos(a), h / 3 + (2 * h / 3) * std::sin(a) * bulge);
    }
    ContourNode outline;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        outline.segments.push_back(SegmentNode::line(pts[i].first, std::min(pts[i].second, h),
                                                     pts[i + 1].first,
                                                     std::min(pts[i + 1].second, h)));
    // The top edge back from (0, h/3) to (w, h/3) as one curve through y = 0.
    outline.segments.push_back(
        SegmentNode::make(SegmentNode::kCurveStart, 0, h / 3, w * 0.25, -h / 9));
    outline.segments.push_back(
        SegmentNode::make(SegmentNode::kCurveEnd, w * 0.75, -h / 9, w, h / 3));
    outline.setClosed(1);
    outline.setKind(ContourNode::kKindCurves);

    LayerNode outer;
    outer.setOrdinal(1);
    outer.setColor(kOutlineColor);
    outer.contours.push_back(outline);
    p.layers.push_back(outer);

    LayerNode inner;
    inner.setOrdinal(2);
    inner.setColor(kInnerColor);
    ContourNode stitch;
    stitch.segments.push_back(SegmentNode::line(w * 0.15, h * 0.5, w * 0.85, h * 0.5));
    inner.contours.push_back(stitch);
    p.layers.push_back(inner);

    LayerNode hole;
    hole.setOrdinal(3);
    hole.setColor(kHoleColor);
    std::vector<std::pair<double, double>> ring;
    double r = std::min(w, h) * 0.06;
    for (int i = 0; i < 12; ++i)
        ring.emplace_back(w / 2 + r * std::cos(2 * std::numbers::pi * i / 12),
                          h * 0.7 + r * std::sin(2 * std::numbers::pi * i / 12));
    hole.contours.push_back(closedPolygon(ring));
    p.layers.push_back(hole);
    return p;
}

struct PieceSpec {
    std::string name;
    double w, h;
};

/// A drawing with one piece per description, size text `size`, import default counts.
inline DrawingRecord drawing(const std::string& path, const std::vector<PieceSpec>& specs,
                             const std::string& size = "38") {
    DrawingRecord d;
    d.setPath(path);
    for (const PieceSpec& s : specs) {
        d.pieces.push_back(piece(s.name, s.w, s.h));
        d.counts.push_back(PieceCount::withDefaults(s.name, size));
    }
    d.rebuildWorkingPieces();
    return d;
}

/// Two drawings of a shoe model: five upper pieces and three lining pieces.
inline Project project() {
    Project p;
    p.drawings.push_back(drawing("/models/upper.dxf", {{"Vamp", 220, 140},
                                                       {"Quarter", 180, 90},
                                                       {"Tongue", 70, 160},
                                                       {"Heel counter", 150, 70},
                                                       {"Toe cap", 110, 80}}));
    p.drawings.push_back(
        drawing("/models/lining.dxf",
                {{"Lining vamp", 200, 130}, {"Lining quarter", 170, 85}, {"Sock", 90, 230}}, "39"));
    return p;
}

} // namespace plaquet::sample
