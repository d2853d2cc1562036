// Geometry of the nesting engine; see NestGeometry.h.
#include "nesting/core/NestGeometry.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace plaquet::nesting {

namespace {

// Clipper works on integers: 0.1 um units keep rounding far below the
// tolerance of the offsets.
constexpr double kClipperScale = 1e4;
// Scaled by kClipperScale, this is 50 integer units.
constexpr double kArcTolerance = 0.005; // mm, chord depth of the round corners

// Returns the squared distance, so callers take one square root after minimising.
double segmentPointDistance2(const Pt& a, const Pt& b, const Pt& p) {
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = a.x + t * vx - p.x, dy = a.y + t * vy - p.y;
    return dx * dx + dy * dy;
}

// Counts touching: a zero orientation with the point inside the other segment's box means a
// collinear contact.
bool segmentsCross(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
    auto orient = [](const Pt& p, const Pt& q, const Pt& r) {
        const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    const int o1 = orient(a, b, c), o2 = orient(a, b, d);
    const int o3 = orient(c, d, a), o4 = orient(c, d, b);
    if (o1 != o2 && o3 != o4)
        return true;
    auto on = [](const Pt& p, const Pt& q, const Pt& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
               std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    return (o1 == 0 && on(a, b, c)) || (o2 == 0 && on(a, b, d)) || (o3 == 0 && on(c, d, a)) ||
           (o4 == 0 && on(c, d, b));
}

// Signed distance: positive inside.
double signedDistance(const Ring& ring, Pt p) {
    // A point exactly on the boundary gives 0 either way.
    const double d = distanceToBoundary(ring, p);
    return pointInRing(ring, p) ? d : -d;
}

} // namespace

// Shoelace sum, positive for a counter-clockwise ring with y up. Example: the unit square
// (0,0),(1,0),(1,1),(0,1) gives 1.
double signedArea(const Ring& ring) {
    double a = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const Pt& p = ring[i];
        const Pt& q = ring[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

namespace {

double cross(const Pt& o, const Pt& a, const Pt& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The box test rejects far-apart pairs early. The signs use <= and >=, so touching ends and
// collinear overlaps count as meeting.
bool segmentsMeet(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return false;
    const double d1 = cross(a, b, c), d2 = cross(a, b, d);
    const double d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) &&
           ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

} // namespace

// Consecutive repeated points and a closing copy of the first point are removed first, so they are
// not mistaken for crossings.
bool selfCrossing(const Ring& ring) {
    Ring r;
    for (const Pt& p : ring)
        if (r.empty() || p.x != r.back().x || p.y != r.back().y)
            r.push_back(p);
    while (r.size() > 1 && r.front().x == r.back().x && r.front().y == r.back().y)
        r.pop_back();
    const size_t n = r.size();
    // A triangle crosses itself only when degenerate, meaning its three corners are collinear.
    // Fewer than three points never count.
    if (n < 4)
        return n == 3 && cross(r[0], r[1], r[2]) == 0;
    // Edges sorted by their left end; each is tested against the edges that
    // start before it ends.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    auto minX = [&](size_t i) { return std::min(r[i].x, r[(i + 1) % n].x); };
    auto maxX = [&](size_t i) { return std::max(r[i].x, r[(i + 1) % n].x); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return minX(a) < minX(b); });
    for (size_t k = 0; k < n; ++k) {
        const size_t i = order[k];
        const double end = maxX(i);
        // Because edges are sorted by left end, later edges starting beyond this edge's right end
        // cannot overlap it in x, so the inner loop stops there.
        for (size_t m = k + 1; m < n && minX(order[m]) <= end; ++m) {
            const size_t j = order[m];
            // Both index orders are checked, so the closing edge and the first edge are also
            // treated as neighbours.
            if ((i + 1) % n == j || (j + 1) % n == i)
                continue; // neighbours share a corner
            if (segmentsMeet(r[i], r[(i + 1) % n], r[j], r[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

// Monotone chain over points sorted by x then y. The <= 0 test drops collinear points. The hull
// comes out counter-clockwise with y up. Fewer than three points are returned sorted, unchanged.
Ring convexHull(Ring pts) {
    std::sort(pts.begin(), pts.end(),
              [](const Pt& a, const Pt& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3)
        return pts;
    Ring h(2 * pts.size());
    size_t k = 0;
    for (const Pt& p : pts) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 0)
            --k;
        h[k++] = p;
    }
    // The upper hull. t = k + 1 keeps the finished lower hull from being popped.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0)
            --k;
        h[k++] = pts[i - 1];
    }
    // The last point repeats the first and is cut.
    h.resize(k - 1);
    return h;
}

// Returns the area of the region, taken even-odd, not covered by any cover ring. Covers that are
// degenerate or whose boxes miss the region are ignored.
double uncoveredArea(const Ring& region, const std::vector<Ring>& cover) {
    if (region.size() < 3)
        return 0;
    // Between two successive vertex heights every inside length changes
    // linearly, so its value at the slab's middle times the slab's height is
    // the slab's area. Each edge hands its crossing to the slabs it spans.
    const Box rb = boxOf(region);
    std::vector<const Ring*> rings = {&region};
    for (const Ring& c : cover) {
        if (c.size() < 3)
            continue;
        const Box b = boxOf(c);
        if (b.maxX <= rb.minX || b.minX >= rb.maxX || b.maxY <= rb.minY || b.minY >= rb.maxY)
            continue;
        rings.push_back(&c);
    }
    std::vector<double> ys;
    for (const Ring* r : rings)
        for (const Pt& p : *r)
            ys.push_back(p.y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    if (ys.size() < 2)
        return 0;
    const size_t slabs = ys.size() - 1;
    // Every vertex height is in ys exactly, so lower_bound finds the edge's end heights. A
    // horizontal edge gets an empty range, which also keeps the division below from hitting zero.
    auto slabRange = [&](const Pt& a, const Pt& b) {
        const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        const size_t k0 = std::lower_bound(ys.begin(), ys.end(), lo) - ys.begin();
        const size_t k1 = std::lower_bound(ys.begin(), ys.end(), hi) - ys.begin();
        return std::pair<size_t, size_t>(k0, k1); // slabs k0 .. k1 - 1
    };
    // Counting, then prefix sums, give each slab a contiguous block of hits with no per-slab
    // vectors.
    std::vector<size_t> start(slabs + 1, 0);
    for (const Ring* r : rings)
        for (size_t i = 0, j = r->size() - 1; i < r->size(); j = i++) {
            const auto [k0, k1] = slabRange((*r)[j], (*r)[i]);
            for (size_t k = k0; k < k1; ++k)
                ++start[k + 1];
        }
    for (size_t k = 0; k < slabs; ++k)
        start[k + 1] += start[k];
    std::vector<std::pair<int, double>> hits(start.back()); // (ring, x) per slab
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (size_t ri = 0; ri < rings.size(); ++ri) {
        const Ring& r = *rings[ri];
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const Pt& a = r[j];
            const Pt& b = r[i];
            const auto [k0, k1] = slabRange(a, b);
            for (size_t k = k0; k < k1; ++k) {
                // Crossings are taken at the slab's middle height, where no vertex lies, so each
                // ring crosses an even number of times.
                const double y = (ys[k] + ys[k + 1]) / 2;
                hits[fill[k]++] = {static_cast<int>(ri),
                                   a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)};
            }
        }
    }
    std::vector<std::pair<double, double>> covered;
    double area = 0;
    for (size_t k = 0; k < slabs; ++k) {
        auto* first = hits.data() + start[k];
        auto* last = hits.data() + start[k + 1];
        // Sorting (ring, x) pairs groups each ring's crossings in x order, so consecutive pairs
        // are that ring's inside spans.
        std::sort(first, last);
        // The region's crossings come first (ring 0), in pairs per ring.
        auto* regionEnd = first;
        while (regionEnd != last && regionEnd->first == 0)
            ++regionEnd;
        covered.clear();
        for (auto* h = regionEnd; h + 1 < last; h += 2)
            covered.emplace_back(h->second, (h + 1)->second);
        std::sort(covered.begin(), covered.end());
        double length = 0;
        // Example: a region spanning x 0..10 and a cover spanning 2..4 in one slab give 2 + 6 = 8
        // uncovered, times the slab height.
        for (auto* h = first; h + 1 < regionEnd; h += 2) {
            double x0 = h->second;
            const double x1 = (h + 1)->second;
            // Walk the covers in order; `x0` is where the uncovered part resumes.
            for (const auto& [c0, c1] : covered) {
                if (c1 <= x0)
                    continue;
                if (c0 >= x1)
                    break;
                if (c0 > x0)
                    length += c0 - x0;
                x0 = std::max(x0, c1);
                if (x0 >= x1)
                    break;
            }
            if (x0 < x1)
                length += x1 - x0;
        }
        area += length * (ys[k + 1] - ys[k]);
    }
    return area;
}

// An empty ring yields an inverted box running from +infinity to -infinity.
Box boxOf(const Ring& ring) {
    Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Pt& p : ring) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

Ring rotated(const Ring& ring, double degrees) {
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0)
        turn += 360.0;
    Ring out;
    out.reserve(ring.size());
    for (const Pt& p : ring) {
        // Exact quarter turns swap coordinates directly, with no rounding from cos and sin.
        if (turn == 0)
            out.push_back(p);
        else if (turn == 90)
            out.push_back({-p.y, p.x});
        else if (turn == 180)
            out.push_back({-p.x, -p.y});
        else if (turn == 270)
            out.push_back({p.y, -p.x});
        else {
            const double a = turn * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
            out.push_back({c * p.x - s * p.y, s * p.x + c * p.y});
        }
    }
    return out;
}

// The mirror maps x to maxX - x, so the result spans 0 to the old width. Reversing the point order
// restores the orientation the mirror flips.
Ring mirroredX(const Ring& ring) {
    Ring out;
    out.reserve(ring.size());
    double maxX = -std::numeric_limits<double>::infinity();
    for (const Pt& p : ring)
        maxX = std::max(maxX, p.x);
    for (auto it = ring.rbegin(); it != ring.rend(); ++it)
        out.push_back({maxX - it->x, it->y});
    return out;
}

std::vector<Ring> offsetRing(const Ring& ring, double delta) {
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (const Pt& p : ring)
        path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kClipperScale)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * kClipperScale))});
    ClipperLib::ClipperOffset offset(2.0, kArcTolerance * kClipperScale);
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    // Round corners are chords of the true arc, up to the arc tolerance
    // inside it: grown by that much more, the result is never too close.
    const double sign = delta >= 0 ? 1.0 : -1.0;
    // Example: delta 1 runs with 1.005 mm, 10050 units. Delta -0.01 runs with -0.015 mm, so
    // shrinking also errs toward the smaller result.
    offset.Execute(solution, (delta + sign * kArcTolerance) * kClipperScale);
    std::vector<Ring> out;
    for (const ClipperLib::Path& p : solution) {
        if (!ClipperLib::Orientation(p))
            continue; // a hole: dropped, the outline around it forbids it anyway
        Ring r;
        r.reserve(p.size());
        for (const ClipperLib::IntPoint& q : p)
            r.push_back({q.X / kClipperScale, q.Y / kClipperScale});
        // Rings reduced below three points by rounding are dropped.
        if (r.size() >= 3)
            out.push_back(std::move(r));
    }
    return out;
}

std::vector<LineSegment> segmentsOf(const Ring& ring) {
    std::vector<LineSegment> s;
    s.reserve(ring.size());
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const Pt& a = ring[i];
        const Pt& b = ring[(i + 1) % n];
        s.push_back({a.x, a.y, b.x, b.y});
    }
    return s;
}

// Even-odd test with a ray toward +x. The first condition ensures a.y != b.y before the division.
bool pointInRing(const Ring& ring, Pt p) {
    bool in = false;
    for (size_t i = 0, n = ring.size(), j = n - 1; i < n; j = i++) {
        const Pt& a = ring[i];
        const Pt& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

double distanceToBoundary(const Ring& ring, Pt p) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0, n = ring.size(); i < n; ++i)
        best = std::min(best, segmentPointDistance2(ring[i], ring[(i + 1) % n], p));
    return std::sqrt(best);
}

// Empty input gives infinity. One ring's first point inside the other, or any crossing edges,
// gives 0. Otherwise the least endpoint-to-segment distance both ways is the distance between the
// non-crossing boundaries.
double ringDistance(const Ring& a, const Ring& b) {
    if (a.empty() || b.empty())
        return std::numeric_limits<double>::infinity();
    if (pointInRing(a, b.front()) || pointInRing(b, a.front()))
        return 0;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0, n = a.size(); i < n; ++i) {
        const Pt& p = a[i];
        const Pt& q = a[(i + 1) % n];
        for (size_t k = 0, m = b.size(); k < m; ++k) {
            const Pt& r = b[k];
            const Pt& s = b[(k + 1) % m];
            if (segmentsCross(p, q, r, s))
                return 0;
            best = std::min({best, segmentPointDistance2(p, q, r), segmentPointDistance2(r, s, p)});
        }
    }
    return std::sqrt(best);
}

// Returns an empty list for fewer than three points, a non-positive count, a flat ring or a pole
// not found strictly inside.
std::vector<Circle> inscribedCircles(const Ring& ring, int maxCount, double precision,
                                     double leastShare, double leastRadius) {
    std::vector<Circle> circles;
    if (ring.size() < 3 || maxCount <= 0)
        return circles;
    const Box box = boxOf(ring);
    const double w = box.maxX - box.minX, h = box.maxY - box.minY;
    // The pole: best-first search over square cells, each bounded by its
    // centre's distance plus its half diagonal.
    struct Cell {
        double x, y, half, d, bound;
        bool operator<(const Cell& o) const { return bound < o.bound; }
    };
    auto makeCell = [&](double x, double y, double half) {
        const double d = signedDistance(ring, {x, y});
        // No point of the cell can be farther inside than its centre's distance plus half the
        // cell's diagonal, so this bound is safe for pruning.
        return Cell{x, y, half, d, d + half * M_SQRT2};
    };
    const double size = std::min(w, h);
    if (size <= 0)
        return circles;
    std::priority_queue<Cell> queue;
    // Squares with sides equal to the box's shorter side tile the box and seed the search.
    for (double x = box.minX; x < box.maxX; x += size)
        for (double y = box.minY; y < box.maxY; y += size)
            queue.push(makeCell(x + size / 2, y + size / 2, size / 2));
    Cell best = makeCell(box.minX + w / 2, box.minY + h / 2, 0);
    int visits = 0;
    // The 20000-visit cap bounds the time on complex rings; the best cell found so far is kept.
    while (!queue.empty() && visits < 20000) {
        const Cell c = queue.top();
        queue.pop();
        ++visits;
        if (c.d > best.d)
            best = c;
        // A cell that cannot beat the best by more than the precision is not split further.
        if (c.bound - best.d <= precision)
            continue;
        const double q = c.half / 2;
        queue.push(makeCell(c.x - q, c.y - q, q));
        queue.push(makeCell(c.x + q, c.y - q, q));
        queue.push(makeCell(c.x - q, c.y + q, q));
        queue.push(makeCell(c.x + q, c.y + q, q));
    }
    if (best.d <= 0)
        return circles;
    circles.push_back({best.x, best.y, best.d});

    // Further circles from a sample grid: the largest circle inside the ring
    // that keeps clear of the circles already chosen.
    const int steps = 40;
    // A 40-step grid over the longer side; only points inside the ring become candidates, each
    // with its distance to the boundary.
    const double step = std::max(w, h) / steps;
    std::vector<Circle> samples;
    for (double x = box.minX + step / 2; x < box.maxX; x += step)
        for (double y = box.minY + step / 2; y < box.maxY; y += step)
            if (pointInRing(ring, {x, y}))
                samples.push_back({x, y, distanceToBoundary(ring, {x, y})});
    // Example: a first radius of 10, leastShare 0.2 and leastRadius 1 stop the search at radius 2.
    const double least = std::max(circles.front().r * leastShare, leastRadius);
    while (static_cast<int>(circles.size()) < maxCount) {
        Circle pick{0, 0, 0};
        for (const Circle& s : samples) {
            double r = s.r;
            for (const Circle& c : circles)
                r = std::min(r, std::hypot(s.x - c.x, s.y - c.y) - c.r);
            if (r > pick.r)
                pick = {s.x, s.y, r};
        }
        if (pick.r < least)
            break;
        circles.push_back(pick);
    }
    return circles;
}

} // namespace plaquet::nesting
