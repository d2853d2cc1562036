// Rigid moves of pieces.
#include "workspace/core/PieceGeometry.h"

#include <cmath>

namespace plaquet {

namespace {

// Each segment's ends are copied, passed through f and written back. pieceBounds then refreshes
// the boxes, so every point transform below leaves the bounds current.
template <typename F> void mapPoints(PieceNode& piece, F&& f) {
    for (auto& layer : piece.layers)
        for (auto& contour : layer.contours)
            for (auto& s : contour.segments) {
                double x0 = s.x0(), y0 = s.y0(), x1 = s.x1(), y1 = s.y1();
                f(x0, y0);
                f(x1, y1);
                s.setStart(x0, y0);
                s.setEnd(x1, y1);
            }
    pieceBounds(piece);
}

} // namespace

void translatePiece(PieceNode& piece, double dxMm, double dyMm) {
    // Translation uses scaleOffset with unit scale instead of mapPoints.
    scaleOffset(piece.layers, 1, 1, dxMm, dyMm);
}

void rotatePiece(PieceNode& piece, double radians, double cx, double cy) {
    const double c = std::cos(radians), s = std::sin(radians);
    mapPoints(piece, [&](double& x, double& y) {
        // Offsets are taken from the centre and rotated counter-clockwise in the x-toward-y sense.
        // For example, pi/2 about (0, 0) sends (1, 0) to about (0, 1).
        const double rx = x - cx, ry = y - cy;
        x = cx + c * rx - s * ry;
        y = cy + s * rx + c * ry;
    });
}

void mirrorPieceX(PieceNode& piece, double axisX) {
    // A point 3 right of the axis lands 3 left of it. y is left alone.
    mapPoints(piece, [&](double& x, double&) { x = 2 * axisX - x; });
}

void mirrorPieceY(PieceNode& piece, double axisY) {
    mapPoints(piece, [&](double&, double& y) { y = 2 * axisY - y; });
}

Bounds boundsOf(const PieceNode& piece) {
    // A piece with no segments returns Bounds as default-constructed.
    Bounds all;
    for (const auto& layer : piece.layers)
        for (const auto& contour : layer.contours)
            for (const auto& s : contour.segments) {
                all.add(s.x0(), s.y0());
                all.add(s.x1(), s.y1());
            }
    return all;
}

} // namespace plaquet
