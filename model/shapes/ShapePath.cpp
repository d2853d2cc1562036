// Path building, joining and reversal for editable shapes.
#include "model/shapes/ShapePath.h"

#include <algorithm>

namespace plaquet {

// Empties both arrays and marks a new figure, so the next addLine or addBezier begins with a
// kStart point.
void ShapePath::clear() {
    m_points.clear();
    m_types.clear();
    m_newFigure = true;
}

void ShapePath::append(PointF p, uint8_t type) {
    m_points.push_back(p);
    m_types.push_back(type);
    // A point carrying the close bit ends its figure, so the next beginSegment starts a new figure
    // instead of bridging from it.
    m_newFigure = (type & kCloseBit) != 0;
}

// Shared by addLine and addBezier: it ensures the path's last point is `from` before the element's
// own points are appended.
void ShapePath::beginSegment(PointF from) {
    if (figureOpen()) {
        // Joining exactly at the last point adds nothing; a gap is bridged.
        if (!(m_points.back() == from))
            append(from, kLine);
    } else {
        append(from, kStart);
    }
}

void ShapePath::addLine(PointF from, PointF to) {
    beginSegment(from);
    append(to, kLine);
}

void ShapePath::addBezier(PointF p0, PointF c1, PointF c2, PointF p3) {
    beginSegment(p0);
    append(c1, kBezier);
    append(c2, kBezier);
    append(p3, kBezier);
}

void ShapePath::closeFigure() {
    if (!m_types.empty())
        m_types.back() |= kCloseBit;
    // On an empty path there is no point to mark, but the flag is still set.
    m_newFigure = true;
}

void ShapePath::addPath(const ShapePath& other, bool connect) {
    if (other.empty())
        return;
    // Decided before the insert, because afterwards figureOpen would describe other's points and
    // not this path's.
    const bool join = connect && figureOpen();
    const size_t first = m_points.size();
    m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end());
    m_types.insert(m_types.end(), other.m_types.begin(), other.m_types.end());
    // Only other's first point is retyped, and it keeps its close bit, so only other's first
    // figure is joined. For example, this path ends open at (1,0) and other begins (5,0)-(6,0):
    // the result is one figure with a line bridging (1,0) to (5,0).
    if (join && (m_types[first] & kTypeMask) == kStart)
        m_types[first] = static_cast<uint8_t>((m_types[first] & kCloseBit) | kLine);
    m_newFigure = (m_types.back() & kCloseBit) != 0;
}

std::vector<ShapePath::Figure> ShapePath::figures() const {
    std::vector<Figure> out;
    for (size_t i = 0; i < m_points.size(); ++i) {
        // Index 0 starts a figure whatever its type, so out.back() always exists for the later
        // points.
        if (i == 0 || kind(i) == kStart)
            out.push_back({i, i});
        else
            out.back().last = i;
    }
    return out;
}

void ShapePath::reverse() {
    for (const Figure& f : figures()) {
        const bool closed = closesFigure(f.last);
        std::reverse(m_points.begin() + f.first, m_points.begin() + f.last + 1);
        // The type of a point names the segment that ends at it, so the
        // segment types reverse one position apart from the points.
        std::vector<uint8_t> seg;
        // For example, A start, B line, C D E Bezier reverse to E D C B A, with old kinds 3,3,3,1
        // read from the end: E start, D C B a curve, then a line to A. kind() drops the close bit,
        // so it is restored below.
        for (size_t i = f.last; i > f.first; --i)
            seg.push_back(kind(i));
        m_types[f.first] = kStart;
        for (size_t k = 0; k < seg.size(); ++k)
            m_types[f.first + 1 + k] = seg[k];
        if (closed)
            m_types[f.last] |= kCloseBit;
    }
}

bool ShapePath::hasCurves() const {
    return std::any_of(m_types.begin(), m_types.end(),
                       [](uint8_t t) { return (t & kTypeMask) == kBezier; });
}

void ShapePath::scale(float factor) {
    for (PointF& p : m_points) {
        p.x *= factor;
        p.y *= factor;
    }
}

} // namespace plaquet
