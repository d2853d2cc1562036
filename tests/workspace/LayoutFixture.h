// A small workspace for the layout engine tests: one drawing of plain
// polygon pieces, a 1 mm per pixel view at the machine origin, a clock the
// test sets, and an overlap check written independently of the engine's.
#pragma once

#include "model/Project.h"
#include "workspace/core/CanvasView.h"
#include "workspace/core/LayoutWorkspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace plaquet::test {

using Poly = std::vector<std::pair<double, double>>;

// Corners in order from the origin, w wide and h tall; polyPiece joins the last corner back to the
// first, so no repeated point is needed.
inline Poly rect(double w, double h) {
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

/// A piece of closed contours, the first being the outline.
inline PieceNode polyPiece(const std::vector<Poly>& contours) {
    // Each polygon becomes one contour of straight segments, all in a single layer with ordinal 1;
    // a four-corner rect gives four segments.
    PieceNode p;
    p.setName("p");
    LayerNode l;
    l.setOrdinal(1);
    for (const Poly& poly : contours) {
        ContourNode c;
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            // The modulo wraps the last vertex to the first: for four points, i = 3 pairs point 3
            // with point 0.
            const auto& b = poly[(i + 1) % poly.size()];
            c.segments.push_back(SegmentNode::line(a.first, a.second, b.first, b.second));
        }
        // Every contour is marked closed once its segments are in.
        c.setClosed(1);
        l.contours.push_back(c);
    }
    p.layers.push_back(l);
    return p;
}

// Defaults used when a test gives only contours: ten planned for each foot and foot mode 0, handed
// to the PieceCount built for the piece.
struct PieceSpec {
    std::vector<Poly> contours;
    int leftPlanned = 10, rightPlanned = 10;
    int footMode = 0;
};

// ws is declared after project, view and now, so those members exist when the workspace is
// constructed from them; reordering the members would hand it unconstructed ones.
struct LayoutFixture {
    Project project;
    CanvasView view;
    int64_t now = 1000;
    LayoutWorkspace ws;

    explicit LayoutFixture(const std::vector<PieceSpec>& pieces, LayoutOptions options = {})
        : ws(project, view, options) {
        // At one millimetre per pixel the tests' millimetre coordinates are rounded straight into
        // pixel points.
        view.mmPerPixel = 1;
        // The clock reads the fixture's now, so time moves only when a test changes it.
        ws.setClock([this] { return now; });
        DrawingRecord d;
        for (const PieceSpec& s : pieces) {
            d.pieces.push_back(polyPiece(s.contours));
            PieceCount c = PieceCount::withDefaults("p", "1");
            c.setLeftPlanned(s.leftPlanned);
            c.setRightPlanned(s.rightPlanned);
            c.setFootMode(s.footMode);
            d.counts.push_back(c);
        }
        // The working pieces are copied from the pieces only after every piece is in.
        d.workingPieces = d.pieces;
        project.drawings.push_back(d);
    }

    PieceCount& count(int piece) { return project.drawings[0].counts[piece]; }

    /// Takes the piece (when given) and clicks or drags to (x, y) mm; true when placed.
    bool drop(double x, double y, int piece = -1) { return drag(x, y, x, y, piece); }
    // Success is judged by the number of placed pieces growing, so a refused drop returns false.
    // Coordinates are rounded: 990.4 mm becomes pixel 990. A drop is a drag with equal ends, which
    // still sends the move, press, move and release.
    bool drag(double fromX, double fromY, double toX, double toY, int piece = -1) {
        if (piece >= 0)
            ws.takePiece(0, piece);
        const size_t before = project.placed.size();
        const PointPx from{int(std::lround(fromX)), int(std::lround(fromY))};
        const PointPx to{int(std::lround(toX)), int(std::lround(toY))};
        // The cursor is moved to the start before the press, as a real pointer would be.
        ws.mouseMove(from);
        ws.leftDown(from);
        ws.mouseMove(to);
        ws.leftUp(to);
        return project.placed.size() > before;
    }
    // The same press, move and release as drag, without taking a piece and without checking what
    // was placed.
    void band(double x0, double y0, double x1, double y1) {
        const PointPx a{int(std::lround(x0)), int(std::lround(y0))};
        const PointPx b{int(std::lround(x1)), int(std::lround(y1))};
        ws.mouseMove(a);
        ws.leftDown(a);
        ws.mouseMove(b);
        ws.leftUp(b);
    }
    // No move is sent first: the press and release both go to the one rounded point.
    void rightClick(double x, double y) {
        const PointPx p{int(std::lround(x)), int(std::lround(y))};
        ws.rightDown(p);
        ws.rightUp(p);
    }
    const PlacementRecord& record(size_t i) const { return project.placed[i].record; }
};

// --- an overlap check of our own, sharing no code with the engine ---------

inline int orientSign(double ax, double ay, double bx, double by, double cx, double cy) {
    // Sign of the cross product of ab and ac with a 1e-12 dead band: a(0,0), b(1,0), c(0,1) gives
    // v = 1, so +1; a point on the line gives 0.
    const double v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // Subtracting the two comparisons yields -1, 0 or 1.
    return (v > 1e-12) - (v < -1e-12);
}

// Segments miss only when both ends of one lie strictly on the same side of the other; an end
// exactly on the other segment's line counts as meeting.
inline bool segmentsMeet(const SegmentNode& s, const SegmentNode& t) {
    const int o1 = orientSign(s.x0(), s.y0(), s.x1(), s.y1(), t.x0(), t.y0());
    const int o2 = orientSign(s.x0(), s.y0(), s.x1(), s.y1(), t.x1(), t.y1());
    const int o3 = orientSign(t.x0(), t.y0(), t.x1(), t.y1(), s.x0(), s.y0());
    const int o4 = orientSign(t.x0(), t.y0(), t.x1(), t.y1(), s.x1(), s.y1());
    if (o1 * o2 > 0 || o3 * o4 > 0)
        return false;
    // Both collinear, so the segments meet when their extents overlap on both axes.
    if (o1 == 0 && o2 == 0) // collinear: compare extents
        return std::max(std::min(s.x0(), s.x1()), std::min(t.x0(), t.x1())) <=
                   std::min(std::max(s.x0(), s.x1()), std::max(t.x0(), t.x1())) &&
               std::max(std::min(s.y0(), s.y1()), std::min(t.y0(), t.y1())) <=
                   std::min(std::max(s.y0(), s.y1()), std::max(t.y0(), t.y1()));
    return true;
}

// Even-odd ray cast toward +x using only segment end points. The test on y skips horizontal
// segments, so the division never has a zero denominator.
inline bool pointInContour(const ContourNode& c, double x, double y) {
    bool in = false;
    for (const auto& s : c.segments)
        if ((s.y0() > y) != (s.y1() > y) &&
            s.x0() + (y - s.y0()) * (s.x1() - s.x0()) / (s.y1() - s.y0()) > x)
            in = !in;
    return in;
}

// Every contour of one piece is checked against every contour of the other across all layers: any
// meeting segments, or the first point of one contour inside the other, which catches containment
// where no edges cross. Each contour must have at least one segment.
inline bool piecesOverlap(const PieceNode& a, const PieceNode& b) {
    for (const auto& la : a.layers)
        for (const auto& ca : la.contours)
            for (const auto& lb : b.layers)
                for (const auto& cb : lb.contours) {
                    for (const auto& s : ca.segments)
                        for (const auto& t : cb.segments)
                            if (segmentsMeet(s, t))
                                return true;
                    if (pointInContour(ca, cb.segments[0].x0(), cb.segments[0].y0()) ||
                        pointInContour(cb, ca.segments[0].x0(), ca.segments[0].y0()))
                        return true;
                }
    return false;
}

/// Every pair of placed pieces is apart.
inline void expectNoOverlap(const Project& project) {
    // Each unordered pair is checked once, and every overlapping pair is reported.
    const auto& placed = project.placed;
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(piecesOverlap(placed[i].working, placed[j].working))
                << "placed pieces " << i << " and " << j << " overlap";
}

/// Smallest horizontal gap between the boxes of two placed pieces.
inline double gapX(const PlacementRecord& a, const PlacementRecord& b) {
    // Positive when the boxes are apart along x: a from 0 to 40 and b from 50 to 90 gives max(10,
    // -90) = 10; overlapping extents give a negative value.
    return std::max(b.minX() - a.maxX(), a.minX() - b.maxX());
}

} // namespace plaquet::test
