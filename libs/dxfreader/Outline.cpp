// Outline helpers: evaluation, transforms and tight boxes of cubic Beziers.
#include "Outline.h"

#include "libs/curvemath/CurveMath.h"

#include <algorithm>

namespace plaquet::dxf {

Vec2 PathSegment::at(double t) const {
    // A line ignores p1 and p2 and interpolates from p0 to p3. A curve uses the cubic Bernstein
    // weights, so t = 0.5 gives (p0 + 3p1 + 3p2 + p3) / 8.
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
    // Mapping all four points is enough, because an affine map of a Bezier's control points maps
    // the curve itself. Lines made by line() keep p1 and p2 on their ends.
    for (auto& s : segments) {
        s.p0 = m.apply(s.p0);
        s.p1 = m.apply(s.p1);
        s.p2 = m.apply(s.p2);
        s.p3 = m.apply(s.p3);
    }
}

void OutlinePath::bounds(double& minX, double& minY, double& maxX, double& maxY) const {
    curvemath::Box box;
    for (const auto& s : segments) {
        // A line is bounded by its two ends, while a curve goes through addCubicToBox for its real
        // extremes. An empty path leaves the box's initial values in the outputs.
        if (s.curve) {
            curvemath::addCubicToBox({s.p0.x, s.p0.y}, {s.p1.x, s.p1.y}, {s.p2.x, s.p2.y},
                                     {s.p3.x, s.p3.y}, box);
        } else {
            box.add({s.p0.x, s.p0.y});
            box.add({s.p3.x, s.p3.y});
        }
    }
    minX = box.minX;
    minY = box.minY;
    maxX = box.maxX;
    maxY = box.maxY;
}

} // namespace plaquet::dxf
