// Adaptive halving of cubic Beziers (de Casteljau) into line sections.
#include "libs/curvemath/CurveMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plaquet::curvemath {

namespace {

struct Limits {
    double tolerance;
    double maxSection;
    double angle;
};

Point mid(Point a, Point b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}
double dist(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Distance from p to the line through a and b (to a when a == b).
double lineDistance(Point p, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::hypot(dx, dy);
    if (len == 0)
        return dist(p, a);
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

// Direction of a vector, or nothing for a zero vector.
bool direction(Point from, Point to, double& angle) {
    double dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0 && dy == 0)
        return false;
    angle = std::atan2(dy, dx);
    return true;
}

// How far the tangent turns between the start and the end of the piece.
double turning(Point q0, Point q1, Point q2, Point q3) {
    double a0, a1;
    if (!direction(q0, q1, a0) && !direction(q0, q2, a0))
        return 0;
    if (!direction(q2, q3, a1) && !direction(q1, q3, a1))
        return 0;
    double d = std::fabs(a1 - a0);
    return d > std::numbers::pi ? 2 * std::numbers::pi - d : d;
}

bool flatEnough(Point q0, Point q1, Point q2, Point q3, const Limits& lim) {
    // The control polygon bounds the curve, so these are safe estimates.
    if (std::max(lineDistance(q1, q0, q3), lineDistance(q2, q0, q3)) > lim.tolerance)
        return false;
    if (lim.maxSection > 0 && dist(q0, q1) + dist(q1, q2) + dist(q2, q3) > lim.maxSection)
        return false;
    return turning(q0, q1, q2, q3) <= lim.angle;
}

void subdivide(Point q0, Point q1, Point q2, Point q3, const Limits& lim, int depth,
               std::vector<Point>& out) {
    if (depth >= kMaxDepth || flatEnough(q0, q1, q2, q3, lim)) {
        out.push_back(q3);
        return;
    }
    Point a = mid(q0, q1), b = mid(q1, q2), c = mid(q2, q3);
    Point d = mid(a, b), e = mid(b, c);
    Point m = mid(d, e);
    subdivide(q0, a, d, m, lim, depth + 1, out);
    subdivide(m, e, c, q3, lim, depth + 1, out);
}

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

void appendCubicSections(Point p0, Point p1, Point p2, Point p3, double chordTolerance,
                         double maxSection, double angleLimit, std::vector<Point>& out) {
    if (!finite(p0) || !finite(p1) || !finite(p2) || !finite(p3)) {
        out.push_back(p3);
        return;
    }
    // Non-positive or non-finite limits would never be met; they switch the
    // criterion off instead (the depth limit still bounds the work).
    Limits lim{chordTolerance > 0 ? chordTolerance : INFINITY,
               std::isfinite(maxSection) ? maxSection : 0, angleLimit > 0 ? angleLimit : INFINITY};
    subdivide(p0, p1, p2, p3, lim, 0, out);
    out.back() = p3;
}

std::vector<Point> sectionCubic(Point p0, Point p1, Point p2, Point p3, double chordTolerance,
                                double maxSection, double angleLimit) {
    std::vector<Point> out{p0};
    appendCubicSections(p0, p1, p2, p3, chordTolerance, maxSection, angleLimit, out);
    return out;
}

} // namespace plaquet::curvemath
