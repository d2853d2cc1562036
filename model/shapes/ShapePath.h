// The editable path of a shape: points as 32-bit floats with a type byte each
// (0 figure start, 1 line point, 3 cubic Bezier point, bit 0x80 closes the
// figure). Plain data; only the two low bits and the close bit are read.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace plaquet {

struct PointF {
    float x = 0;
    float y = 0;

    bool operator==(const PointF&) const = default;
};

/// Narrows a coordinate to float; finite values beyond the float range are
/// held at its limits instead of overflowing.
inline float toFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isfinite(v) && std::fabs(v) > kMax)
        return static_cast<float>(std::copysign(kMax, v));
    return static_cast<float>(v);
}

class ShapePath {
public:
    static constexpr uint8_t kStart = 0;
    static constexpr uint8_t kLine = 1;
    static constexpr uint8_t kBezier = 3;
    static constexpr uint8_t kTypeMask = 0x03;
    static constexpr uint8_t kCloseBit = 0x80;

    size_t size() const { return m_points.size(); }
    bool empty() const { return m_points.empty(); }
    const std::vector<PointF>& points() const { return m_points; }
    const std::vector<uint8_t>& types() const { return m_types; }
    std::vector<PointF>& points() { return m_points; }
    std::vector<uint8_t>& types() { return m_types; }
    PointF point(size_t i) const { return m_points[i]; }
    /// The point's type without the close bit (0, 1 or 3).
    uint8_t kind(size_t i) const { return m_types[i] & kTypeMask; }
    bool closesFigure(size_t i) const { return (m_types[i] & kCloseBit) != 0; }

    void clear();
    /// Appends a raw point; the caller keeps the type sequence valid.
    void append(PointF p, uint8_t type);

    /// Adds a line. In an open figure whose last point is exactly `from`,
    /// only `to` is added; otherwise `from` starts a new figure (or, in an
    /// open figure, is joined to it by a line).
    void addLine(PointF from, PointF to);
    /// Adds a cubic Bezier, joined like addLine.
    void addBezier(PointF p0, PointF c1, PointF c2, PointF p3);
    /// Sets the close bit on the last point; the next addition starts a new
    /// figure.
    void closeFigure();
    /// Ends the current figure without closing it.
    void startFigure() { m_newFigure = true; }
    bool figureOpen() const { return !m_newFigure && !m_points.empty(); }

    /// Appends `other`. With `connect`, its first figure continues the last
    /// open figure of this path (its start point becomes a line point).
    void addPath(const ShapePath& other, bool connect);
    /// Reverses the order of the points, figure by figure; each segment keeps
    /// its type and each closed figure stays closed.
    void reverse();
    /// Index ranges [first, last] of the figures.
    struct Figure {
        size_t first;
        size_t last;
    };
    std::vector<Figure> figures() const;

    bool hasCurves() const;
    void scale(float factor);

    bool operator==(const ShapePath& o) const {
        return m_points == o.m_points && m_types == o.m_types;
    }

private:
    void beginSegment(PointF from);

    std::vector<PointF> m_points;
    std::vector<uint8_t> m_types;
    bool m_newFigure = true;
};

} // namespace plaquet
