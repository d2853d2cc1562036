// Containment grouping: outermost closed contours collect what lies inside.
#include "GroupCalc.h"

#include "model/ByteImage.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plaquet::groupcalc {

namespace {

// Each contour is reduced to its end points, a bounding box and, when closed with at least three
// points, an unsigned area. groupShapes walks the closed contours from largest area down against a
// growing list of outermost ones: a contour held by one takes it as owner, otherwise it becomes
// outermost and owns itself. Open and degenerate contours are then tested against the same list.
// Contours are finally regrouped by owner, the first member of each group getting the start mark.
struct Pt {
    double x, y;
};

// The start of the first segment, then each segment's end; curve controls play no part.
std::vector<Pt> points(const ContourNode& c) {
    std::vector<Pt> pts;
    if (c.segments.empty())
        return pts;
    pts.reserve(c.segments.size() + 1);
    pts.push_back({c.segments.front().x0(), c.segments.front().y0()});
    for (const auto& s : c.segments)
        pts.push_back({s.x1(), s.y1()});
    return pts;
}

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Inclusive on every side, so equal boxes contain each other.
    bool contains(const Box& o) const {
        return o.minX >= minX && o.maxX <= maxX && o.minY >= minY && o.maxY <= maxY;
    }
};

Box boxOf(const std::vector<Pt>& pts) {
    Box b;
    if (pts.empty())
        return b;
    b = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const auto& p : pts) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Shoelace formula, the modulo closing the polygon; the absolute value ignores winding. The square
// (0,0),(1,0),(1,1),(0,1) sums to 2, area 1; a repeated closing point adds a zero term.
double polygonArea(const std::vector<Pt>& pts) {
    double s = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % pts.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
}

// Even-odd test; points on the boundary count as inside, so a contour that
// shares an edge with its outline still joins it.
bool inside(const std::vector<Pt>& poly, Pt p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        // A zero cross product with the point inside the edge's box, both with 1e-9 slack, puts
        // the point on the edge.
        double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (std::fabs(cross) < 1e-9 && p.x >= std::min(a.x, b.x) - 1e-9 &&
            p.x <= std::max(a.x, b.x) + 1e-9 && p.y >= std::min(a.y, b.y) - 1e-9 &&
            p.y <= std::max(a.y, b.y) + 1e-9)
            return true;
        // The edge must straddle the point's height with one end strictly above, so a vertex
        // shared by two edges counts once; this branch never divides by a.y == b.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

bool liesInside(const std::vector<Pt>& outer, const Box& outerBox, const std::vector<Pt>& pts,
                const Box& box) {
    // The box test rejects cheaply; after it only the points are tested, not the edges between
    // them.
    if (!outerBox.contains(box))
        return false;
    for (const auto& p : pts)
        if (!inside(outer, p))
            return false;
    return true;
}

}  // namespace

double carriedIndex(const ContourNode& c) { return loadLE<double>(c.bytes.data() + kCarriedIndexOffset); }

void setCarriedIndex(ContourNode& c, double value) {
    storeLE<double>(c.bytes.data() + kCarriedIndexOffset, value);
}

bool isGroupStart(const ContourNode& c) {
    return loadLE<uint32_t>(c.bytes.data() + kGroupStartOffset) == 1;
}

void groupShapes(std::vector<ContourNode>& contours) {
    const size_t n = contours.size();
    std::vector<std::vector<Pt>> pts(n);
    std::vector<Box> boxes(n);
    std::vector<double> area(n, 0);
    std::vector<bool> closed(n, false);
    for (size_t i = 0; i < n; ++i) {
        pts[i] = points(contours[i]);
        boxes[i] = boxOf(pts[i]);
        closed[i] = contours[i].closed() == 1 && pts[i].size() >= 3;
        if (closed[i])
            area[i] = polygonArea(pts[i]);
    }
    // Closed contours from the largest down: a contour is outermost when no
    // larger closed contour holds it.
    std::vector<size_t> bySize;
    for (size_t i = 0; i < n; ++i)
        if (closed[i])
            bySize.push_back(i);
    // Stable sort keeps input order among equal areas.
    std::stable_sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) { return area[a] > area[b]; });
    std::vector<size_t> outermost;
    std::vector<long> owner(n, -1);
    for (size_t i : bySize) {
        bool held = false;
        // Only outermost contours are tested, so a contour inside a hole of an outline joins the
        // outline's group, not the hole's.
        for (size_t o : outermost) {
            if (liesInside(pts[o], boxes[o], pts[i], boxes[i])) {
                owner[i] = static_cast<long>(o);
                held = true;
                break;
            }
        }
        if (!held) {
            outermost.push_back(i);
            owner[i] = static_cast<long>(i);
        }
    }
    // Contours still at -1 are open or degenerate; each defaults to its own group, and empty ones
    // stay there.
    for (size_t i = 0; i < n; ++i) {
        if (owner[i] >= 0)
            continue;
        owner[i] = static_cast<long>(i);
        if (pts[i].empty())
            continue;
        for (size_t o : outermost) {
            if (liesInside(pts[o], boxes[o], pts[i], boxes[i])) {
                owner[i] = static_cast<long>(o);
                break;
            }
        }
    }
    // Groups in the order their first member appears; members in input order.
    std::vector<long> groupOrder;
    std::vector<std::vector<size_t>> members(n);
    // Groups are keyed by owner index and listed when their first member in input order appears:
    // an open line at index 0 inside the outline at index 2 puts that group first, with the line
    // carrying the start mark.
    for (size_t i = 0; i < n; ++i) {
        size_t g = static_cast<size_t>(owner[i]);
        if (members[g].empty())
            groupOrder.push_back(static_cast<long>(g));
        members[g].push_back(i);
    }
    std::vector<ContourNode> out;
    out.reserve(n);
    for (long g : groupOrder) {
        bool first = true;
        for (size_t i : members[static_cast<size_t>(g)]) {
            ContourNode c = std::move(contours[i]);
            storeLE<uint32_t>(c.bytes.data() + kGroupStartOffset, first ? 1u : 0u);
            first = false;
            out.push_back(std::move(c));
        }
    }
    contours = std::move(out);
}

}  // namespace plaquet::groupcalc
