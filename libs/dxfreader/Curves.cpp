// Arcs become Bezier pieces with the 4/3 tan(a/4) handle rule; B-splines are
// cut into Bezier pieces by knot insertion in homogeneous coordinates, then
// pieces of degree above three (or with weights) are fitted by Hermite cubics
// that are split until they stay within the tolerance.
#include "Curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace plaquet::dxf {

namespace {

constexpr double kPi = std::numbers::pi;

void appendUnitArcPiece(std::vector<PathSegment>& out, const Affine2& frame, double a0, double a1) {
    double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
    double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    Vec2 p0{c0, s0}, p3{c1, s1};
    Vec2 p1{c0 - k * s0, s0 + k * c0};
    Vec2 p2{c1 + k * s1, s1 - k * c1};
    out.push_back(
        PathSegment::cubic(frame.apply(p0), frame.apply(p1), frame.apply(p2), frame.apply(p3)));
}

} // namespace

void appendArc(std::vector<PathSegment>& out, const Affine2& frame, double startRad,
               double sweepRad, double sizeMm) {
    if (!std::isfinite(startRad) || !std::isfinite(sweepRad) || sweepRad == 0)
        return;
    sweepRad = std::clamp(sweepRad, -2 * kPi, 2 * kPi);
    // Radial error of a 90-degree piece is 2.7e-4 of the radius and falls with
    // the sixth power of the piece count.
    int parts = 1;
    if (std::isfinite(sizeMm) && sizeMm > 0)
        parts = static_cast<int>(
            std::clamp(std::ceil(std::pow(sizeMm * 2.7e-4 / 0.002, 1.0 / 6)), 1.0, 16.0));
    const double quarter = kPi / 2;
    const double end = startRad + sweepRad;
    const double dir = sweepRad > 0 ? 1 : -1;
    double a = startRad;
    int guard = 0;
    while (dir * (end - a) > 1e-12 && guard++ < 8) {
        // Next quadrant boundary strictly beyond a in the sweep direction.
        double q = dir > 0 ? (std::floor(a / quarter + 1e-9) + 1) * quarter
                           : (std::ceil(a / quarter - 1e-9) - 1) * quarter;
        double b = dir > 0 ? std::min(q, end) : std::max(q, end);
        if (std::abs(b - a) < 1e-9 && b != end) {
            a = b;
            continue;
        }
        for (int i = 0; i < parts; ++i)
            appendUnitArcPiece(out, frame, a + (b - a) * i / parts, a + (b - a) * (i + 1) / parts);
        a = b;
    }
}

void appendBulge(std::vector<PathSegment>& out, Vec2 a, Vec2 b, double bulge, double scaleToMm) {
    Vec2 chord = b - a;
    const bool straight = !std::isfinite(bulge) || std::abs(bulge) < 1e-10;
    if (straight && std::abs(chord.x) < 1e150 && std::abs(chord.y) < 1e150) {
        // Most vertices: the chord's length is finite here, so only a zero
        // chord is dropped, and no hypot is needed to tell.
        if (chord.x != 0 || chord.y != 0)
            out.push_back(PathSegment::line(a, b));
        return;
    }
    double d = length(chord);
    if (d == 0 || !std::isfinite(d))
        return;
    if (!std::isfinite(bulge) || std::abs(bulge) < 1e-10) {
        out.push_back(PathSegment::line(a, b));
        return;
    }
    Vec2 mid = (a + b) * 0.5;
    Vec2 left{-chord.y / d, chord.x / d};
    Vec2 center = mid + left * (d * (1 - bulge * bulge) / (4 * bulge));
    double r = length(a - center);
    double start = std::atan2(a.y - center.y, a.x - center.x);
    double sweep = 4 * std::atan(bulge);
    Affine2 frame{r, 0, 0, r, center.x, center.y};
    size_t before = out.size();
    appendArc(out, frame, start, sweep, r * scaleToMm);
    // Pin the ends to the vertices so rounding leaves no gaps between segments.
    if (out.size() > before) {
        out[before].p0 = a;
        out.back().p3 = b;
    }
}

// ---------------------------------------------------------------------------
// Splines

namespace {

struct HPoint { // homogeneous: (x*w, y*w, w)
    double x = 0, y = 0, w = 1;
};
HPoint lerp(const HPoint& p, const HPoint& q, double t) {
    return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.w + (q.w - p.w) * t};
}
Vec2 project(const HPoint& p) {
    return {p.x / p.w, p.y / p.w};
}

// Evaluates a Bezier of any degree in homogeneous coordinates (de Casteljau).
HPoint evalBezier(const std::vector<HPoint>& pts, double t) {
    std::vector<HPoint> tmp(pts);
    for (size_t r = 1; r < tmp.size(); ++r)
        for (size_t i = 0; i + r < tmp.size(); ++i)
            tmp[i] = lerp(tmp[i], tmp[i + 1], t);
    return tmp[0];
}

void splitBezier(const std::vector<HPoint>& pts, double t, std::vector<HPoint>& left,
                 std::vector<HPoint>& right) {
    size_t n = pts.size();
    std::vector<HPoint> tmp(pts);
    left.assign(n, {});
    right.assign(n, {});
    left[0] = tmp[0];
    right[n - 1] = tmp[n - 1];
    for (size_t r = 1; r < n; ++r) {
        for (size_t i = 0; i + r < n; ++i)
            tmp[i] = lerp(tmp[i], tmp[i + 1], t);
        left[r] = tmp[0];
        right[n - 1 - r] = tmp[n - 1 - r];
    }
}

// Fits one cubic to a Bezier piece of any degree by its end points and end
// derivatives, splitting until every sample lies within the tolerance.
void fitPiece(const std::vector<HPoint>& pts, double tol, int depth,
              std::vector<PathSegment>& out) {
    const size_t p = pts.size() - 1;
    Vec2 c0 = project(pts[0]), c1 = project(pts[p]);
    // Derivative of a rational Bezier at its ends: p * w1/w0 * (P1 - P0).
    Vec2 d0 = (project(pts[1]) - c0) * (static_cast<double>(p) * pts[1].w / pts[0].w);
    Vec2 d1 = (c1 - project(pts[p - 1])) * (static_cast<double>(p) * pts[p - 1].w / pts[p].w);
    PathSegment cubic = PathSegment::cubic(c0, c0 + d0 * (1.0 / 3), c1 - d1 * (1.0 / 3), c1);
    double worst = 0;
    for (int i = 1; i < 16; ++i) {
        double t = i / 16.0;
        Vec2 q = project(evalBezier(pts, t));
        worst = std::max(worst, length(q - cubic.at(t)));
    }
    if (worst <= tol || depth >= 14 || !std::isfinite(worst)) {
        out.push_back(cubic);
        return;
    }
    std::vector<HPoint> l, r;
    splitBezier(pts, 0.5, l, r);
    fitPiece(l, tol, depth + 1, out);
    fitPiece(r, tol, depth + 1, out);
}

void emitPiece(const std::vector<HPoint>& pts, bool rational, double tol,
               std::vector<PathSegment>& out) {
    const size_t p = pts.size() - 1;
    if (p == 1) {
        out.push_back(PathSegment::line(project(pts[0]), project(pts[1])));
        return;
    }
    if (!rational && p == 2) {
        Vec2 q0 = project(pts[0]), q1 = project(pts[1]), q2 = project(pts[2]);
        out.push_back(
            PathSegment::cubic(q0, q0 + (q1 - q0) * (2.0 / 3), q2 + (q1 - q2) * (2.0 / 3), q2));
        return;
    }
    if (!rational && p == 3) {
        out.push_back(
            PathSegment::cubic(project(pts[0]), project(pts[1]), project(pts[2]), project(pts[3])));
        return;
    }
    fitPiece(pts, tol, 0, out);
}

bool validKnots(const SplineData& s) {
    const size_t n = s.control.size();
    const size_t p = static_cast<size_t>(s.degree);
    if (s.degree < 1 || n < p + 1 || s.knots.size() != n + p + 1)
        return false;
    for (size_t i = 0; i < s.knots.size(); ++i) {
        if (!std::isfinite(s.knots[i]))
            return false;
        if (i > 0 && s.knots[i] < s.knots[i - 1])
            return false;
    }
    return s.knots[p] < s.knots[n]; // a domain of non-zero length
}

// Each span [U[k], U[k+1]] of the domain is a Bezier whose control points are
// the blossoms B(a..a, b..b); a blossom is de Boor's scheme with one argument
// per level. Works for clamped and unclamped knot vectors alike.
bool controlSpline(const SplineData& s, double tol, std::vector<PathSegment>& out) {
    const size_t p = static_cast<size_t>(s.degree);
    const std::vector<double>& U = s.knots;
    std::vector<HPoint> P(s.control.size());
    bool rational = false;
    for (size_t i = 0; i < P.size(); ++i) {
        double w = i < s.weights.size() ? s.weights[i] : 1.0;
        if (!(w > 0) || !std::isfinite(w))
            w = 1.0;
        if (w != 1.0)
            rational = true;
        P[i] = {s.control[i].x * w, s.control[i].y * w, w};
    }
    const size_t n = P.size();
    std::vector<HPoint> piece(p + 1), d(p + 1);
    std::vector<double> args(p);
    for (size_t k = p; k < n; ++k) {
        const double a = U[k], b = U[k + 1];
        if (!(a < b))
            continue;
        for (size_t j = 0; j <= p; ++j) {
            for (size_t r = 0; r < p; ++r)
                args[r] = r < p - j ? a : b;
            for (size_t i = 0; i <= p; ++i)
                d[i] = P[k - p + i];
            for (size_t r = 1; r <= p; ++r) {
                for (size_t i = k; i >= k - p + r; --i) {
                    double den = U[i + p + 1 - r] - U[i];
                    double alpha = den > 0 ? (args[r - 1] - U[i]) / den : 0;
                    size_t li = i - (k - p);
                    d[li] = lerp(d[li - 1], d[li], alpha);
                    if (i == 0)
                        break;
                }
            }
            piece[j] = d[p];
        }
        emitPiece(piece, rational, tol, out);
    }
    return !out.empty();
}

// Interpolating C2 cubic through the fit points, parameterised by chord
// length; end tangents when given, else natural ends.
bool fitSpline(const SplineData& s, std::vector<PathSegment>& out) {
    std::vector<Vec2> q;
    for (Vec2 v : s.fit)
        if (q.empty() || length(v - q.back()) > 1e-12)
            q.push_back(v);
    if (s.closed && q.size() > 2 && length(q.front() - q.back()) > 1e-12)
        q.push_back(q.front());
    const size_t n = q.size();
    if (n < 2)
        return false;
    if (n == 2) {
        out.push_back(PathSegment::line(q[0], q[1]));
        return true;
    }
    std::vector<double> h(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        h[i] = length(q[i + 1] - q[i]);
    // Tridiagonal system for the derivatives D (per coordinate, solved together).
    std::vector<double> lower(n), diag(n), upper(n);
    std::vector<Vec2> rhs(n);
    auto unit = [](Vec2 v) {
        double l = length(v);
        return l > 0 ? v * (1 / l) : v;
    };
    if (s.hasStartTangent && length(s.startTangent) > 0) {
        diag[0] = 1;
        rhs[0] = unit(s.startTangent);
    } else {
        diag[0] = 2;
        upper[0] = 1;
        rhs[0] = (q[1] - q[0]) * (3 / h[0]);
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        lower[i] = h[i];
        diag[i] = 2 * (h[i - 1] + h[i]);
        upper[i] = h[i - 1];
        rhs[i] =
            (q[i] - q[i - 1]) * (3 * h[i] / h[i - 1]) + (q[i + 1] - q[i]) * (3 * h[i - 1] / h[i]);
    }
    if (s.hasEndTangent && length(s.endTangent) > 0) {
        diag[n - 1] = 1;
        rhs[n - 1] = unit(s.endTangent);
    } else {
        lower[n - 1] = 1;
        diag[n - 1] = 2;
        rhs[n - 1] = (q[n - 1] - q[n - 2]) * (3 / h[n - 2]);
    }
    for (size_t i = 1; i < n; ++i) { // Thomas algorithm
        double m = lower[i] / diag[i - 1];
        diag[i] -= m * upper[i - 1];
        rhs[i] = rhs[i] - rhs[i - 1] * m;
    }
    std::vector<Vec2> D(n);
    D[n - 1] = rhs[n - 1] * (1 / diag[n - 1]);
    for (size_t i = n - 1; i-- > 0;)
        D[i] = (rhs[i] - D[i + 1] * upper[i]) * (1 / diag[i]);
    for (size_t i = 0; i + 1 < n; ++i)
        out.push_back(PathSegment::cubic(q[i], q[i] + D[i] * (h[i] / 3),
                                         q[i + 1] - D[i + 1] * (h[i] / 3), q[i + 1]));
    return true;
}

} // namespace

bool splineToBeziers(const SplineData& spline, double toleranceDrawing,
                     std::vector<PathSegment>& out, std::string& why) {
    if (spline.degree > kMaxSplineDegree) {
        why = "degree " + std::to_string(spline.degree) + " is above " +
              std::to_string(kMaxSplineDegree);
        return false;
    }
    for (Vec2 v : spline.control)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            why = "a control point is not a finite number";
            return false;
        }
    if (!spline.control.empty()) {
        SplineData s = spline;
        if (s.knots.empty() && s.degree >= 1 &&
            s.control.size() >= static_cast<size_t>(s.degree) + 1) {
            // No knots written: the clamped uniform vector is the usual meaning.
            size_t n = s.control.size(), p = static_cast<size_t>(s.degree);
            for (size_t i = 0; i < n + p + 1; ++i)
                s.knots.push_back(i <= p ? 0.0 : i >= n ? double(n - p) : double(i - p));
        }
        // Each span costs the cube of the degree; refuse what would take minutes.
        double work = double(s.control.size()) * std::pow(double(s.degree), 3);
        if (work > 5e8) {
            why = "spline too large (" + std::to_string(s.control.size()) +
                  " control points of degree " + std::to_string(s.degree) + ")";
            return false;
        }
        if (validKnots(s)) {
            std::vector<PathSegment> tmp;
            if (controlSpline(s, toleranceDrawing > 0 ? toleranceDrawing : 0.005, tmp)) {
                out.insert(out.end(), tmp.begin(), tmp.end());
                return true;
            }
        }
    }
    if (spline.fit.size() >= 2) {
        for (Vec2 v : spline.fit)
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
                why = "a fit point is not a finite number";
                return false;
            }
        return fitSpline(spline, out);
    }
    why = spline.control.empty()
              ? "no control or fit points"
              : "knots do not match degree " + std::to_string(spline.degree) + " and " +
                    std::to_string(spline.control.size()) + " control points";
    return false;
}

} // namespace plaquet::dxf
