// Small pieces and drawings for the size-mark tests.
#pragma once

#include "model/DrawingRecord.h"
#include "model/RingOperations.h"
#include "sizemarks/core/SizeLibrary.h"
#include "sizemarks/core/ToothCodeLibrary.h"

#include <string>
#include <utility>
#include <vector>

namespace plaquet::test {

inline ContourNode polygonContour(const std::vector<std::pair<double, double>>& pts) {
    ContourNode c;
    for (size_t i = 0; i < pts.size(); ++i) {
        auto [x0, y0] = pts[i];
        auto [x1, y1] = pts[(i + 1) % pts.size()];
        c.segments.push_back(SegmentNode::line(x0, y0, x1, y1));
    }
    c.setClosed(1);
    return c;
}

inline PieceNode rectPiece(double w, double h, uint32_t color = 0) {
    PieceNode p;
    LayerNode l;
    l.setColor(color);
    l.contours.push_back(polygonContour({{0, 0}, {w, 0}, {w, h}, {0, h}}));
    p.layers.push_back(std::move(l));
    pieceBounds(p);
    return p;
}

/// A drawing of rectangles, one per (width, height, size text).
struct SizedRect {
    double w, h;
    const char* size;
};
inline DrawingRecord rectDrawing(const std::vector<SizedRect>& sizes) {
    DrawingRecord d;
    for (const SizedRect& s : sizes) {
        d.pieces.push_back(rectPiece(s.w, s.h));
        d.counts.push_back(PieceCount::withDefaults("Vamp", s.size));
    }
    d.rebuildWorkingPieces();
    return d;
}

inline SizeLibrary library(std::vector<std::string> sizes, std::vector<std::string> patterns) {
    SizeLibrary lib;
    SizeLibEntry e = SizeLibrary::defaultEntry();
    e.inward = 1;
    e.sizes = std::move(sizes);
    e.patterns = std::move(patterns);
    lib.entries.push_back(e);
    return lib;
}

/// The module as the program loads it, from the folder of the test binaries.
inline ToothCodeLibrary& teeth() {
    static ToothCodeLibrary lib;
    lib.load(PLAQUET_BIN_DIR);
    return lib;
}

} // namespace plaquet::test
