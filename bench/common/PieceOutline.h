// Synthetic shoe-piece outlines for the benchmarks: smooth, concave in
// places, about 250 x 110 mm, with any number of segments.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace plaquet::bench {

using Outline = std::vector<std::pair<double, double>>;

/// Closed outline (last vertex not repeated) centred on (cx, cy), turned by
/// `angle` radians; `variant` changes the lobes so that pieces differ.
inline Outline pieceOutline(int vertices, double cx, double cy, double angle = 0, int variant = 0) {
    Outline p;
    p.reserve(vertices);
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double k = 1.0 + 0.1 * (variant % 5);
    for (int i = 0; i < vertices; ++i) {
        const double t = 2 * M_PI * i / vertices;
        const double r = 1.0 + 0.12 * std::sin(3 * t + variant) + 0.06 * std::cos(5 * k * t) -
                         0.18 * std::exp(-8 * (1 - std::cos(t - 1.2))); // an instep notch
        const double x = 125 * r * std::cos(t), y = 55 * r * std::sin(t);
        p.push_back({cx + ca * x - sa * y, cy + sa * x + ca * y});
    }
    return p;
}

} // namespace plaquet::bench
