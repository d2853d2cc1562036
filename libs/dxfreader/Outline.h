// The reader's own geometry: points, 2D affine maps, and outlines made of
// straight lines and cubic Beziers, before they become outline records.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace plaquet::dxf {

struct Vec2 {
    double x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, double s) {
    return {a.x * s, a.y * s};
}
inline double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
inline double length(Vec2 a) {
    return std::hypot(a.x, a.y);
}

/// x' = a*x + c*y + e, y' = b*x + d*y + f.
struct Affine2 {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Vec2 applyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// This map after `inner`: p -> this(inner(p)).
    Affine2 operator*(const Affine2& inner) const {
        return {a * inner.a + c * inner.b,     b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,     b * inner.c + d * inner.d,
                a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
    double determinant() const { return a * d - b * c; }
    /// The largest factor by which the map stretches a length.
    double maxScale() const {
        double p = a * a + b * b, q = c * c + d * d, r = a * c + b * d;
        double m = (p + q) / 2, n = std::sqrt((p - q) * (p - q) / 4 + r * r);
        return std::sqrt(m + n);
    }
    static Affine2 translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine2 scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2 rotate(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
};

/// A straight line p0 -> p3, or a cubic Bezier p0, p1, p2, p3.
struct PathSegment {
    Vec2 p0, p1, p2, p3;
    bool curve = false;

    static PathSegment line(Vec2 a, Vec2 b) { return {a, a, b, b, false}; }
    static PathSegment cubic(Vec2 a, Vec2 b, Vec2 c, Vec2 d) { return {a, b, c, d, true}; }
    Vec2 at(double t) const;
};

/// One contour of a piece: the geometry of one entity or polyline.
struct OutlinePath {
    std::vector<PathSegment> segments;
    bool closed = false;
    bool fromText = false;
    uint32_t color = 0; // Windows RGB, red in the low byte

    bool hasCurves() const;
    void transform(const Affine2& m);
    /// The tight box of the drawn outline (curve extremes, not control points).
    void bounds(double& minX, double& minY, double& maxX, double& maxY) const;
};

} // namespace plaquet::dxf
