// Contours of a piece prepared for overlap tests.
#include "workspace/core/PieceShape.h"

#include "libs/linefunc/ContoursOverlap.h"

#include <cmath>

namespace plaquet {

namespace {

// A contour counts as closed when |dx| + |dy| between its last end and first start is at most
// this.
constexpr double kClosedWithinMm = 1.0;
constexpr int kCurvePieces = 16;

void appendCubic(std::vector<LineSegment>& out, const double (&p)[8]) {
    double px = p[0], py = p[1];
    for (int i = 1; i <= kCurvePieces; ++i) {
        // The cubic is evaluated in Bernstein form at t = 1/16 to 16/16, each point chained from
        // the previous one. At t = 1 only d is 1, so the last line ends exactly on p[6], p[7].
        const double t = static_cast<double>(i) / kCurvePieces, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        const double x = a * p[0] + b * p[2] + c * p[4] + d * p[6];
        const double y = a * p[1] + b * p[3] + c * p[5] + d * p[7];
        out.push_back({px, py, x, y});
        px = x;
        py = y;
    }
}

} // namespace

std::vector<std::vector<LineSegment>> closedContourLines(const PieceNode& piece) {
    std::vector<std::vector<LineSegment>> out;
    for (const auto& layer : piece.layers)
        for (const auto& contour : layer.contours) {
            const auto& segs = contour.segments;
            // Contours with mark 1.0 or fewer than two segments are not taken.
            if (contour.mark() == 1.0 || segs.size() < 2)
                continue;
            const double gap = std::fabs(segs.back().x1() - segs.front().x0()) +
                               std::fabs(segs.back().y1() - segs.front().y0());
            // The test is written negated so that a NaN gap is skipped too.
            if (!(gap <= kClosedWithinMm))
                continue;
            std::vector<LineSegment>& lines = out.emplace_back();
            for (size_t i = 0; i < segs.size(); ++i) {
                const SegmentNode& s = segs[i];
                // A curve is a pair: the start segment's ends give control points 0 and 1, and the
                // end segment's ends give 2 and 3. A start with no following end falls through as
                // a straight line.
                if (s.kind() == SegmentNode::kCurveStart && i + 1 < segs.size() &&
                    segs[i + 1].kind() == SegmentNode::kCurveEnd) {
                    const SegmentNode& e = segs[i + 1];
                    const double p[8] = {s.x0(), s.y0(), s.x1(), s.y1(),
                                         e.x0(), e.y0(), e.x1(), e.y1()};
                    appendCubic(lines, p);
                    // The end segment has been used, so it is skipped.
                    ++i;
                    continue;
                }
                lines.push_back({s.x0(), s.y0(), s.x1(), s.y1()});
            }
        }
    return out;
}

void PieceShape::add(const PieceNode& piece) {
    for (const std::vector<LineSegment>& lines : closedContourLines(piece))
        mContours.emplace_back(lines);
}

bool PieceShape::overlaps(const PieceShape& other, double dx, double dy) const {
    for (const auto& a : mContours)
        for (const auto& b : other.mContours) {
            // The offset is added to the other contour's box. Boxes that only touch still go on to
            // the full test.
            if (b.maxX() + dx < a.minX() || b.minX() + dx > a.maxX() || b.maxY() + dy < a.minY() ||
                b.minY() + dy > a.maxY())
                continue;
            // The first overlapping pair decides. An empty shape on either side gives false.
            if (ContoursOverlap(a, b, dx, dy))
                return true;
        }
    return false;
}

} // namespace plaquet
