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

/// p' = m p + t in three dimensions (rows of m).
struct Affine3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    /// This map after `inner`.
    Affine3 operator*(const Affine3& inner) const {
        Affine3 r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                r.m[i][j] =
                    m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j];
            r.t[i] = m[i][0] * inner.t[0] + m[i][1] * inner.t[1] + m[i][2] * inner.t[2] + t[i];
        }
        return r;
    }
    static Affine3 translate(double x, double y, double z) {
        Affine3 r;
        r.t[0] = x;
        r.t[1] = y;
        r.t[2] = z;
        return r;
    }
    static Affine3 scale(double sx, double sy, double sz) {
        Affine3 r;
        r.m[0][0] = sx;
        r.m[1][1] = sy;
        r.m[2][2] = sz;
        return r;
    }
    /// Turned about the z axis.
    static Affine3 rotateZ(double radians) {
        Affine3 r;
        double cs = std::cos(radians), sn = std::sin(radians);
        r.m[0][0] = cs;
        r.m[0][1] = -sn;
        r.m[1][0] = sn;
        r.m[1][1] = cs;
        return r;
    }
};

/// Three-dimensional coordinates onto the drawing plane (z is dropped at
/// the end): x' = xx*x + xy*y + xz*z + tx, y' = yx*x + yy*y + yz*z + ty.
/// Block inserts compose in three dimensions, so what a block holds above
/// or below its plane lands where a tilted insert puts it.
struct Projection {
    double xx = 1, xy = 0, xz = 0, tx = 0;
    double yx = 0, yy = 1, yz = 0, ty = 0;

    Vec2 apply(double x, double y, double z) const {
        return {xx * x + xy * y + xz * z + tx, yx * x + yy * y + yz * z + ty};
    }
    Vec2 applyLinear(double x, double y, double z) const {
        return {xx * x + xy * y + xz * z, yx * x + yy * y + yz * z};
    }
    /// The plane z = `z` of these coordinates as a plane map.
    Affine2 plane(double z) const { return {xx, yx, xy, yy, tx + xz * z, ty + yz * z}; }
    /// This projection after `inner`.
    Projection operator*(const Affine3& inner) const {
        auto row = [&](double a, double b, double c, double t, double& o0, double& o1, double& o2,
                       double& ot) {
            o0 = a * inner.m[0][0] + b * inner.m[1][0] + c * inner.m[2][0];
            o1 = a * inner.m[0][1] + b * inner.m[1][1] + c * inner.m[2][1];
            o2 = a * inner.m[0][2] + b * inner.m[1][2] + c * inner.m[2][2];
            ot = a * inner.t[0] + b * inner.t[1] + c * inner.t[2] + t;
        };
        Projection r;
        row(xx, xy, xz, tx, r.xx, r.xy, r.xz, r.tx);
        row(yx, yy, yz, ty, r.yx, r.yy, r.yz, r.ty);
        return r;
    }
    /// The largest factor by which the map stretches a length.
    double maxScale() const {
        double p = xx * xx + xy * xy + xz * xz, q = yx * yx + yy * yy + yz * yz;
        double r = xx * yx + xy * yy + xz * yz;
        double m = (p + q) / 2, n = std::sqrt((p - q) * (p - q) / 4 + r * r);
        return std::sqrt(m + n);
    }
    /// No part of the result depends on z.
    bool flat() const { return xz == 0 && yz == 0; }
    static Projection scale(double s) {
        Projection r;
        r.xx = r.yy = s;
        return r;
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
