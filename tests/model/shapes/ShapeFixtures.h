// Small builders for shapes and paths used by the shape tests.
#pragma once

#include "model/shapes/CShape.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace plaquet::test {

/// An open polyline through the given points.
inline ShapePath polyline(std::initializer_list<PointF> pts) {
    ShapePath p;
    const PointF* prev = nullptr;
    for (const PointF& q : pts) {
        if (prev)
            p.addLine(*prev, q);
        prev = &q;
    }
    return p;
}

inline std::unique_ptr<CShape> shape(ShapePath path, uint32_t color = 0) {
    auto s = std::make_unique<CShape>();
    s->setPath(std::move(path));
    s->SetColor(color);
    s->colorKey = color;
    return s;
}

/// "x,y x,y ..." with a trailing "z" when the figure is closed; Bezier
/// points are prefixed with "b".
inline std::string describe(const ShapePath& p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%s%g,%g", i ? " " : "",
                      p.kind(i) == ShapePath::kBezier             ? "b"
                      : (i > 0 && p.kind(i) == ShapePath::kStart) ? "m"
                                                                  : "",
                      p.point(i).x, p.point(i).y);
        out += buf;
        if (p.closesFigure(i))
            out += " z";
    }
    return out;
}

} // namespace plaquet::test
