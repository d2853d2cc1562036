// Exact orientation: a cheap floating-point evaluation, and only when its
// result is too small to trust, an exact sum of the six products that make up
// the determinant, each split into two doubles with fma.
#include "libs/linefunc/ExactPredicates.h"

#include <cmath>
#include <cstddef>

namespace plaquet {

namespace {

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

} // namespace

int orient2dExact(double ax, double ay, double bx, double by, double cx, double cy) {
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

} // namespace plaquet
