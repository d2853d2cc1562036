// Exact orientation: a cheap floating-point evaluation, and only when its
// result is too small to trust, an exact sum of the six products that make up
// the determinant, each split into two doubles with fma.
#include "libs/linefunc/ExactPredicates.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plaquet {

namespace {

// Error bound of the floating-point determinant below (Shewchuk's
// ccwerrboundA for IEEE double).
constexpr double kOrientErrBound = 3.3306690738754716e-16;

// Adds b to a nonoverlapping expansion e (increasing magnitude), in place.
size_t growExpansion(double* e, size_t n, double b) {
    double q = b;
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        const double sum = q + e[i];
        const double bv = sum - q;
        const double av = sum - bv;
        const double err = (q - av) + (e[i] - bv);
        q = sum;
        if (err != 0.0)
            e[out++] = err;
    }
    if (q != 0.0 || out == 0)
        e[out++] = q;
    return out;
}

int orientExact(double ax, double ay, double bx, double by, double cx, double cy) {
    // (ax-cx)(by-cy) - (ay-cy)(bx-cx) expanded; the cx*cy terms cancel.
    const double f[6][2] = {{ax, by}, {-ax, cy}, {-cx, by}, {-ay, bx}, {ay, cx}, {cy, bx}};
    double e[12];
    size_t n = 0;
    for (const auto& p : f) {
        const double hi = p[0] * p[1];
        const double lo = std::fma(p[0], p[1], -hi);
        n = growExpansion(e, n, lo);
        n = growExpansion(e, n, hi);
    }
    for (size_t i = n; i-- > 0;)
        if (e[i] != 0.0)
            return e[i] > 0 ? 1 : -1;
    return 0;
}

bool onSegmentIfCollinear(double px, double py, double ax, double ay, double bx, double by) {
    return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
           py <= std::max(ay, by);
}

} // namespace

int orient2d(double ax, double ay, double bx, double by, double cx, double cy) {
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    const double bound = kOrientErrBound * (std::fabs(left) + std::fabs(right));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    return orientExact(ax, ay, bx, by, cx, cy);
}

bool segmentsTouch(double p0x, double p0y, double p1x, double p1y, double q0x, double q0y,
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
    return onSegmentIfCollinear(q0x, q0y, p0x, p0y, p1x, p1y) ||
           onSegmentIfCollinear(q1x, q1y, p0x, p0y, p1x, p1y) ||
           onSegmentIfCollinear(p0x, p0y, q0x, q0y, q1x, q1y) ||
           onSegmentIfCollinear(p1x, p1y, q0x, q0y, q1x, q1y);
}

} // namespace plaquet
