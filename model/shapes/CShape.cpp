// Bounds and closing of editable shapes.
#include "model/shapes/CShape.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

RectF CShape::GetBounds() {
    if (m_boundsDirty)
        RecalcBounds();
    return m_bounds;
}

void CShape::RecalcBounds() {
    // The flag is cleared before the early return, so an empty path also stays clean until the
    // next edit.
    m_boundsDirty = false;
    const auto& pts = m_path.points();
    if (pts.empty()) {
        m_bounds = RectF{};
        return;
    }
    // Point 0 is always widened below, so a non-empty path always replaces these sentinels.
    double minX = 1e8, minY = 1e8, maxX = -1e8, maxY = -1e8;
    auto widen = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    // Counts Bezier points since the last other point; every third completes a cubic starting
    // three points back, e.g. start 0 then Bezier 1, 2, 3 gives p0 = 0, controls 1 and 2, end 3.
    int pending = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (m_path.kind(i) != ShapePath::kBezier || i == 0) {
            widen(pts[i].x, pts[i].y);
            pending = 0;
            continue;
        }
        if (++pending < 3 || i < 3)
            continue;
        pending = 0;
        const PointF p0 = pts[i - 3], p1 = pts[i - 2], p2 = pts[i - 1], p3 = pts[i];
        // Power-basis coefficients for Horner evaluation: at t = 1 the sum a + b + c + p0 equals
        // p3.
        const double cx = 3.0 * (p1.x - p0.x), cy = 3.0 * (p1.y - p0.y);
        const double bx = 3.0 * (p2.x - p1.x) - cx, by = 3.0 * (p2.y - p1.y) - cy;
        const double ax = p3.x - p0.x - cx - bx, ay = p3.y - p0.y - cy - by;
        // Integer steps so that t = 1 (the end point) is always sampled.
        for (int k = 1; k <= 200; ++k) {
            const double t = k * 0.005;
            widen(((ax * t + bx) * t + cx) * t + p0.x, ((ay * t + by) * t + cy) * t + p0.y);
        }
    }
    // RectF holds width and height, so the extremes become a size.
    m_bounds = RectF{toFloat(minX), toFloat(minY), toFloat(maxX - minX), toFloat(maxY - minY)};
}

int CShape::CloseIfEndsMeet() {
    const size_t n = m_path.size();
    if (n <= 2)
        return 0;
    if (m_path.closesFigure(n - 1))
        return 1;
    const PointF a = m_path.point(0), b = m_path.point(n - 1);
    if (std::fabs(double(a.x) - b.x) < 0.001 && std::fabs(double(a.y) - b.y) < 0.001) {
        m_path.closeFigure();
        // Closing edits the path, so the cached bounds are recomputed on next use.
        m_boundsDirty = true;
        return 1;
    }
    return 0;
}

} // namespace plaquet
