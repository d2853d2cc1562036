// Contour <-> shape conversions.
#include "model/shapes/ShapeContour.h"

#include "model/RingOperations.h"

#include <cmath>
#include <optional>

namespace plaquet {

namespace {

PointF narrow(double x, double y) {
    return {toFloat(x), toFloat(y)};
}

SegmentNode segment(int16_t kind, PointF a, PointF b) {
    return SegmentNode::make(kind, a.x, a.y, b.x, b.y);
}

bool isPoint(const SegmentNode& s) {
    return s.x0() == s.x1() && s.y0() == s.y1();
}

} // namespace

std::unique_ptr<CShape> shapeFromContour(uint32_t color, const std::vector<SegmentNode>& segments) {
    auto shape = std::make_unique<CShape>();
    shape->SetColor(color);
    shape->colorKey = color;
    ShapePath path;
    auto addLine = [&](const SegmentNode& s) {
        path.addLine(narrow(s.x0(), s.y0()), narrow(s.x1(), s.y1()));
    };
    // A curve's first half waits for its second. One that never gets it is
    // kept as a line rather than lost.
    const SegmentNode* pending = nullptr;
    for (const SegmentNode& s : segments) {
        const int16_t kind = s.kind();
        if (kind == SegmentNode::kCurveEnd && pending) {
            const SegmentNode& a = *pending;
            pending = nullptr;
            if (isPoint(a) && isPoint(s))
                path.addLine(narrow(a.x0(), a.y0()), narrow(s.x1(), s.y1()));
            else
                path.addBezier(narrow(a.x0(), a.y0()), narrow(a.x1(), a.y1()),
                               narrow(s.x0(), s.y0()), narrow(s.x1(), s.y1()));
            continue;
        }
        if (pending)
            addLine(*pending);
        pending = nullptr;
        if (kind == SegmentNode::kCurveStart)
            pending = &s;
        else
            addLine(s);
    }
    if (pending)
        addLine(*pending);
    if (path.empty())
        return nullptr;
    if (segments.size() > 1) {
        const SegmentNode &first = segments.front(), &last = segments.back();
        if (std::fabs(first.x0() - last.x1()) < 0.001 && std::fabs(first.y0() - last.y1()) < 0.001)
            path.closeFigure();
    }
    shape->setPath(std::move(path));
    return shape;
}

DecomposedShape decomposeShape(const ShapePath& path) {
    DecomposedShape out;
    out.hasCurves = path.hasCurves();
    const auto& pts = path.points();
    for (size_t i = 0; i < pts.size(); ++i)
        out.closed = out.closed || path.closesFigure(i);

    std::vector<SegmentNode>& segs = out.segments;
    // Sized once for the most the loop below can make, so a contour holds
    // no room it does not use: a segment (a pair in a contour with curves)
    // per line point and per closing line, a pair per three Bezier points.
    const size_t perLine = out.hasCurves ? 2 : 1;
    size_t room = 0;
    for (size_t i = 0, bezier = 0, start = 0; i < pts.size(); ++i) {
        const uint8_t kind = path.kind(i);
        if (i == 0 || kind == ShapePath::kStart) {
            bezier = 0;
            start = i;
        } else if (kind == ShapePath::kLine) {
            bezier = 0;
            room += perLine;
        } else if (kind == ShapePath::kBezier && ++bezier == 3) {
            bezier = 0;
            room += 2;
        }
        if (path.closesFigure(i) && !(pts[i] == pts[start]))
            room += perLine;
    }
    segs.reserve(room);
    size_t figureStart = 0;   // point index
    size_t figureSegment = 0; // index of the figure's first segment
    int bezierPoints = 0;
    auto addLine = [&](PointF a, PointF b) {
        if (out.hasCurves) {
            segs.push_back(segment(SegmentNode::kCurveStart, a, a));
            segs.push_back(segment(SegmentNode::kCurveEnd, b, b));
        } else {
            segs.push_back(segment(SegmentNode::kLine, a, b));
        }
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        const uint8_t kind = path.kind(i);
        if (i == 0 || kind == ShapePath::kStart) {
            figureStart = i;
            figureSegment = segs.size();
            bezierPoints = 0;
        } else if (kind == ShapePath::kLine) {
            bezierPoints = 0;
            if (!(pts[i] == pts[i - 1]))
                addLine(pts[i - 1], pts[i]);
        } else if (kind == ShapePath::kBezier && ++bezierPoints == 3 && i >= 3) {
            bezierPoints = 0;
            segs.push_back(segment(SegmentNode::kCurveStart, pts[i - 3], pts[i - 2]));
            segs.push_back(segment(SegmentNode::kCurveEnd, pts[i - 1], pts[i]));
        }
        if (!path.closesFigure(i) || pts[i] == pts[figureStart])
            continue;
        const PointF end = pts[i], start = pts[figureStart];
        const double gap = std::fabs(double(end.x) - start.x) + std::fabs(double(end.y) - start.y);
        if (!out.hasCurves || gap >= 0.01 || segs.size() == figureSegment) {
            addLine(end, start);
            continue;
        }
        // A hair's gap in a curved contour: the last end moves onto the
        // first start. A line stored as two single points stays one.
        SegmentNode& last = segs.back();
        const double sx = segs[figureSegment].x0(), sy = segs[figureSegment].y0();
        if (isPoint(last))
            last.setStart(sx, sy);
        last.setEnd(sx, sy);
    }
    return out;
}

ContourNode contourFromShape(const CShape& shape) {
    DecomposedShape d = decomposeShape(shape.path());
    ContourNode c;
    c.segments = std::move(d.segments);
    c.setClosed(d.closed ? 1 : 0);
    c.setKind(d.hasCurves ? ContourNode::kKindCurves : ContourNode::kKindLines);
    c.setMark(shape.marked ? 1.0 : 0.0);
    if (!c.segments.empty()) {
        Bounds box = segmentsBounds(c.segments);
        c.setBox(box.minX, box.minY, box.maxX, box.maxY);
    }
    return c;
}

} // namespace plaquet
