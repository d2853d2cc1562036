// Orientation and segment-contact predicates whose sign is exact for any
// double input, so that collinear and touching segments are never misjudged
// by rounding.
#pragma once

#include <algorithm>
#include <cmath>

namespace plaquet {

/// The exact sign of the determinant, for when the rounded one is too small to
/// trust.
int orient2dExact(double ax, double ay, double bx, double by, double cx, double cy);

/// Sign of the turn a -> b -> c: +1 counter-clockwise (in x-right, y-up
/// terms), -1 clockwise, 0 exactly collinear. The rounded determinant decides
/// whenever it is larger than its error bound (Shewchuk's ccwerrboundA);
/// inline, as it runs in the innermost loop of every overlap test.
inline int orient2d(double ax, double ay, double bx, double by, double cx, double cy) {
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    return orient2dExact(ax, ay, bx, by, cx, cy);
}

/// True when the closed segments p0-p1 and q0-q1 share at least one point
/// (crossing, touching at an end, or overlapping collinearly).
inline bool segmentsTouch(double p0x, double p0y, double p1x, double p1y, double q0x, double q0y,
                          double q1x, double q1y) {
    const int o1 = orient2d(p0x, p0y, p1x, p1y, q0x, q0y);
    const int o2 = orient2d(p0x, p0y, p1x, p1y, q1x, q1y);
    if (o1 != 0 && o1 == o2)
        return false;
    const int o3 = orient2d(q0x, q0y, q1x, q1y, p0x, p0y);
    const int o4 = orient2d(q0x, q0y, q1x, q1y, p1x, p1y);
    if (o3 != 0 && o3 == o4)
        return false;
    if (o1 != 0 || o2 != 0 || o3 != 0 || o4 != 0)
        return true; // proper crossing or an end point lying on the other segment
    // All four collinear: they touch when their extents share a point.
    auto within = [](double px, double py, double ax, double ay, double bx, double by) {
        return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
               py <= std::max(ay, by);
    };
    return within(q0x, q0y, p0x, p0y, p1x, p1y) || within(q1x, q1y, p0x, p0y, p1x, p1y) ||
           within(p0x, p0y, q0x, q0y, q1x, q1y) || within(p1x, p1y, q0x, q0y, q1x, q1y);
}

} // namespace plaquet
