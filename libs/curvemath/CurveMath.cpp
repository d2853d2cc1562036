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
    // Squares of the first two and the cosine of the angle, so the halving
    // tests mostly need no root and never hypot or atan2 (opening a project
    // flattens hundreds of thousands of curves, and those calls were most of
    // its time).
    double tolerance2;
    double maxSection2;
    double cosAngle;
};

Point mid(Point a, Point b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}
double dist2(Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// Whether p lies farther than the tolerance from the line through a and b
// (from a when a == b), compared squared.
bool strays(Point p, Point a, Point b, const Limits& lim) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return dist2(a, p) > lim.tolerance2;
    double cross = (p.x - a.x) * dy - (p.y - a.y) * dx;
    return cross * cross > lim.tolerance2 * len2;
}

// The first non-zero of two vectors, or false when both are zero.
bool firstDirection(double ax, double ay, double bx, double by, double& x, double& y) {
    if (ax != 0 || ay != 0) {
        x = ax;
        y = ay;
        return true;
    }
    x = bx;
    y = by;
    return bx != 0 || by != 0;
}

// Whether the tangent turns by at most the angle limit between the start and
// the end of the piece (a piece without a direction does not turn).
bool turnsLittle(Point q0, Point q1, Point q2, Point q3, const Limits& lim) {
    double ux, uy, vx, vy;
    if (!firstDirection(q1.x - q0.x, q1.y - q0.y, q2.x - q0.x, q2.y - q0.y, ux, uy))
        return true;
    if (!firstDirection(q3.x - q2.x, q3.y - q2.y, q3.x - q1.x, q3.y - q1.y, vx, vy))
        return true;
    if (lim.angle >= std::numbers::pi)
        return true;
    // The unsigned angle between u and v is at most the limit exactly when
    // its cosine is at least the limit's cosine: dot >= cos * |u| |v|,
    // compared squared with the signs minded.
    double dot = ux * vx + uy * vy;
    double rhs2 = lim.cosAngle * lim.cosAngle * ((ux * ux + uy * uy) * (vx * vx + vy * vy));
    if (lim.cosAngle >= 0)
        return dot >= 0 && dot * dot >= rhs2;
    return dot >= 0 || dot * dot <= rhs2;
}

bool flatEnough(Point q0, Point q1, Point q2, Point q3, const Limits& lim) {
    // The control polygon bounds the curve, so these are safe estimates.
    if (strays(q1, q0, q3, lim) || strays(q2, q0, q3, lim))
        return false;
    if (lim.maxSection > 0) {
        // The polygon's length squared lies between a + b + c and
        // 9 max(a, b, c), which decides most pieces without a root.
        double a = dist2(q0, q1), b = dist2(q1, q2), c = dist2(q2, q3);
        if (a + b + c > lim.maxSection2)
            return false;
        if (9 * std::max({a, b, c}) > lim.maxSection2 &&
            std::sqrt(a) + std::sqrt(b) + std::sqrt(c) > lim.maxSection)
            return false;
    }
    return turnsLittle(q0, q1, q2, q3, lim);
}

// Halves depth first, left half first, so the points come out in order. The
// right halves wait on a small stack (one per level at most), and each piece
// starts where the last point was put out. Each section's end goes to `put`.
template <typename Put>
void subdivide(Point q0, Point q1, Point q2, Point q3, const Limits& lim, Put&& put) {
    struct Waiting {
        Point q1, q2, q3;
        int depth;
    };
    Waiting waiting[kMaxDepth + 1];
    int count = 0;
    int depth = 0;
    for (;;) {
        if (depth >= kMaxDepth || flatEnough(q0, q1, q2, q3, lim)) {
            put(q3);
            if (count == 0)
                return;
            const Waiting& w = waiting[--count];
            q0 = q3;
            q1 = w.q1;
            q2 = w.q2;
            q3 = w.q3;
            depth = w.depth;
            continue;
        }
        Point a = mid(q0, q1), b = mid(q1, q2), c = mid(q2, q3);
        Point d = mid(a, b), e = mid(b, c);
        Point m = mid(d, e);
        ++depth;
        waiting[count++] = {e, c, q3, depth};
        q1 = a;
        q2 = d;
        q3 = m;
    }
}

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The limits as the halving tests use them. Non-positive or non-finite
// limits would never be met; they switch the criterion off instead (the depth
// limit still bounds the work).
Limits limitsOf(double chordTolerance, double maxSection, double angleLimit) {
    Limits lim{chordTolerance > 0 ? chordTolerance : INFINITY,
               std::isfinite(maxSection) ? maxSection : 0,
               angleLimit > 0 ? angleLimit : INFINITY,
               0,
               0,
               1};
    lim.tolerance2 = lim.tolerance * lim.tolerance;
    lim.maxSection2 = lim.maxSection * lim.maxSection;
    if (lim.angle < std::numbers::pi) {
        // Callers pass the same angle for every curve of a ring.
        thread_local double lastAngle = 0, lastCos = 1;
        if (lim.angle != lastAngle) {
            lastAngle = lim.angle;
            lastCos = std::cos(lim.angle);
        }
        lim.cosAngle = lastCos;
    }
    return lim;
}

} // namespace

void appendCubicSections(Point p0, Point p1, Point p2, Point p3, double chordTolerance,
                         double maxSection, double angleLimit, std::vector<Point>& out) {
    if (!finite(p0) || !finite(p1) || !finite(p2) || !finite(p3)) {
        out.push_back(p3);
        return;
    }
    subdivide(p0, p1, p2, p3, limitsOf(chordTolerance, maxSection, angleLimit),
              [&out](Point p) { out.push_back(p); });
    out.back() = p3;
}

size_t countCubicSections(Point p0, Point p1, Point p2, Point p3, double chordTolerance,
                          double maxSection, double angleLimit) {
    if (!finite(p0) || !finite(p1) || !finite(p2) || !finite(p3))
        return 1;
    size_t count = 0;
    subdivide(p0, p1, p2, p3, limitsOf(chordTolerance, maxSection, angleLimit),
              [&count](Point) { ++count; });
    return count;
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

Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
    double u = 1 - t;
    double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
            b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}

} // namespace

void addCubicToBox(Point p0, Point p1, Point p2, Point p3, Box& box) {
    box.add(p0);
    box.add(p3);
    // Control points inside the box of the ends cannot take the curve out of it.
    auto inside = [&](Point q) {
        return q.x >= box.minX && q.x <= box.maxX && q.y >= box.minY && q.y <= box.maxY;
    };
    if (inside(p1) && inside(p2))
        return;
    double ts[2];
    int n = extremaOf(p0.x, p1.x, p2.x, p3.x, ts);
    for (int i = 0; i < n; ++i)
        box.add(cubicAt(p0, p1, p2, p3, ts[i]));
    n = extremaOf(p0.y, p1.y, p2.y, p3.y, ts);
    for (int i = 0; i < n; ++i)
        box.add(cubicAt(p0, p1, p2, p3, ts[i]));
}

std::vector<Point> sectionCubic(Point p0, Point p1, Point p2, Point p3, double chordTolerance,
                                double maxSection, double angleLimit) {
    std::vector<Point> out{p0};
    appendCubicSections(p0, p1, p2, p3, chordTolerance, maxSection, angleLimit, out);
    return out;
}

} // namespace plaquet::curvemath
