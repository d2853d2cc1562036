// Outline helpers: evaluation, transforms and tight boxes of cubic Beziers.
#include "Outline.h"

#include <algorithm>

namespace plaquet::dxf {

Vec2 PathSegment::at(double t) const {
    if (!curve)
        return p0 + (p3 - p0) * t;
    double u = 1 - t;
    double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
            b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}

bool OutlinePath::hasCurves() const {
    return std::any_of(segments.begin(), segments.end(),
                       [](const PathSegment& s) { return s.curve; });
}

void OutlinePath::transform(const Affine2& m) {
    for (auto& s : segments) {
        s.p0 = m.apply(s.p0);
        s.p1 = m.apply(s.p1);
        s.p2 = m.apply(s.p2);
        s.p3 = m.apply(s.p3);
    }
}

namespace {

// Parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
int extremaOf(double a, double b, double c, double d, double out[2]) {
    // derivative / 3: (b-a)(1-t)^2 + 2(c-b)(1-t)t + (d-c)t^2
    double p = b - a, q = c - b, r = d - c;
    double A = p - 2 * q + r, B = 2 * (q - p), C = p;
    int n = 0;
    if (std::abs(A) < 1e-12) {
        if (std::abs(B) > 1e-12) {
            double t = -C / B;
            if (t > 0 && t < 1)
                out[n++] = t;
        }
        return n;
    }
    double disc = B * B - 4 * A * C;
    if (disc < 0)
        return 0;
    double sq = std::sqrt(disc);
    for (double t : {(-B + sq) / (2 * A), (-B - sq) / (2 * A)})
        if (t > 0 && t < 1)
            out[n++] = t;
    return n;
}

} // namespace

void OutlinePath::bounds(double& minX, double& minY, double& maxX, double& maxY) const {
    minX = minY = HUGE_VAL;
    maxX = maxY = -HUGE_VAL;
    auto add = [&](Vec2 p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    for (const auto& s : segments) {
        add(s.p0);
        add(s.p3);
        if (!s.curve)
            continue;
        double ts[2];
        int n = extremaOf(s.p0.x, s.p1.x, s.p2.x, s.p3.x, ts);
        for (int i = 0; i < n; ++i)
            add(s.at(ts[i]));
        n = extremaOf(s.p0.y, s.p1.y, s.p2.y, s.p3.y, ts);
        for (int i = 0; i < n; ++i)
            add(s.at(ts[i]));
    }
}

} // namespace plaquet::dxf
