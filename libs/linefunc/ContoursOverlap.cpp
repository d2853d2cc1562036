// Contact first (only the segments of one contour that lie in the common box,
// each looked up in the other's grid), then containment by one point.
#include "libs/linefunc/ContoursOverlap.h"

#include <algorithm>

namespace plaquet {

namespace {

// Walks the segments of `moving` (translated by dx, dy) that lie in the
// common box and asks `fixed` for contact.
bool boundariesTouch(const PreparedContour& fixed, const PreparedContour& moving, double dx,
                     double dy) {
    const double lox = std::max(fixed.minX(), moving.minX() + dx);
    const double loy = std::max(fixed.minY(), moving.minY() + dy);
    const double hix = std::min(fixed.maxX(), moving.maxX() + dx);
    const double hiy = std::min(fixed.maxY(), moving.maxY() + dy);
    const auto& segs = moving.segments();
    for (const PreparedContour::Run& run : moving.runs()) {
        if (run.maxX + dx < lox || run.minX + dx > hix || run.maxY + dy < loy ||
            run.minY + dy > hiy ||
            !fixed.mayTouchBox(run.minX + dx, run.minY + dy, run.maxX + dx, run.maxY + dy))
            continue;
        for (uint32_t i = run.first; i < run.first + run.count; ++i) {
            const LineSegment& s = segs[i];
            const double x0 = s.x0 + dx, y0 = s.y0 + dy, x1 = s.x1 + dx, y1 = s.y1 + dy;
            if (std::max(x0, x1) < lox || std::min(x0, x1) > hix || std::max(y0, y1) < loy ||
                std::min(y0, y1) > hiy)
                continue;
            if (fixed.touchesSegment(x0, y0, x1, y1))
                return true;
        }
    }
    return false;
}

} // namespace

bool ContoursOverlap(const PreparedContour& a, const PreparedContour& b, double bdx, double bdy) {
    if (a.empty() || b.empty())
        return false;
    const double bMinX = b.minX() + bdx, bMinY = b.minY() + bdy;
    const double bMaxX = b.maxX() + bdx, bMaxY = b.maxY() + bdy;
    if (bMaxX < a.minX() || bMinX > a.maxX() || bMaxY < a.minY() || bMinY > a.maxY())
        return false;
    // A vertex of one strictly inside the other means overlap whatever the
    // boundaries do; without contact it is also the only way to overlap
    // (each contour then lies wholly inside or wholly outside the other).
    // Testing it first answers nested and most crossing pairs at once.
    const LineSegment& vb = b.segments().front();
    if (a.containsPoint(vb.x0 + bdx, vb.y0 + bdy))
        return true;
    const LineSegment& va = a.segments().front();
    if (b.containsPoint(va.x0 - bdx, va.y0 - bdy))
        return true;
    // Walk the smaller contour against the grid of the larger one.
    return b.size() <= a.size() ? boundariesTouch(a, b, bdx, bdy)
                                : boundariesTouch(b, a, -bdx, -bdy);
}

bool BoundariesTouch(const PreparedContour& a, const PreparedContour& b, double bdx, double bdy) {
    if (a.empty() || b.empty())
        return false;
    if (b.maxX() + bdx < a.minX() || b.minX() + bdx > a.maxX() || b.maxY() + bdy < a.minY() ||
        b.minY() + bdy > a.maxY())
        return false;
    return b.size() <= a.size() ? boundariesTouch(a, b, bdx, bdy)
                                : boundariesTouch(b, a, -bdx, -bdy);
}

bool ContoursOverlap(std::span<const LineSegment> a, std::span<const LineSegment> b) {
    return ContoursOverlap(PreparedContour(a), PreparedContour(b));
}

} // namespace plaquet
