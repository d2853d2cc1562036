// Independent layout check; see LayoutCheck.h.
#include "nesting/core/LayoutCheck.h"

#include "libs/linefunc/ContoursOverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace plaquet::nesting {

namespace {

// The projection parameter is clamped to [0,1], so the nearest point stays on the segment. A
// zero-length segment measures to a.
double pointSegment(const Pt& a, const Pt& b, const Pt& p) {
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * vx - p.x, a.y + t * vy - p.y);
}

// Least distance between the two boundaries (0 when they meet).
double boundaryDistance(const Ring& a, const Ring& b) {
    // When BoundariesTouch reports that the boundaries meet, the distance is 0. Otherwise it is
    // the least vertex-to-segment distance taken both ways. Containment does not give 0, so a
    // piece inside the region gets its distance to the region's edge.
    const auto sa = segmentsOf(a), sb = segmentsOf(b);
    if (BoundariesTouch(PreparedContour(sa), PreparedContour(sb)))
        return 0;
    double best = INFINITY;
    for (size_t i = 0; i < a.size(); ++i) {
        const Pt& p = a[i];
        const Pt& q = a[(i + 1) % a.size()];
        for (size_t k = 0; k < b.size(); ++k) {
            const Pt& r = b[k];
            const Pt& s = b[(k + 1) % b.size()];
            best = std::min({best, pointSegment(p, q, r), pointSegment(r, s, p)});
        }
    }
    return best;
}

// Every argument reaches snprintf as a double, so integers are printed with %.0f. Messages longer
// than 159 characters are cut.
std::string format(const char* fmt, double a, double b = 0, double c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

} // namespace

CheckReport checkLayout(const NestProblem& problem, const std::vector<Placement>& placements,
                        double tolerance) {
    CheckReport rep;
    // Every failure clears feasible, but only the first 50 messages are kept.
    auto fail = [&](std::string msg) {
        rep.feasible = false;
        if (rep.errors.size() < 50)
            rep.errors.push_back(std::move(msg));
    };
    // The needed distance is the gap less the tolerance. Example: gap 2 and tolerance 0.01 require
    // 1.99.
    const double need = problem.gap - tolerance;
    std::vector<Ring> rings;
    std::vector<Box> boxes;
    std::map<std::pair<int, int>, int> counts;
    for (size_t i = 0; i < placements.size(); ++i) {
        const Placement& p = placements[i];
        if (p.type < 0 || p.type >= static_cast<int>(problem.types.size())) {
            fail(format("#%.0f: unknown piece type", static_cast<double>(i)));
            // An empty ring and box keep rings and boxes indexed like placements. Later loops skip
            // empty rings.
            rings.emplace_back();
            boxes.push_back({});
            continue;
        }
        const PieceType& t = problem.types[p.type];
        const bool turnOk = std::any_of(t.rotations.begin(), t.rotations.end(), [&](double r) {
            // remainder folds the difference into [-180,180], so a placed turn of -90 matches an
            // allowed 270.
            return std::fabs(std::remainder(r - p.rotation, 360.0)) < 1e-6;
        });
        if (!turnOk)
            fail(format("#%.0f: turn %.1f not allowed", static_cast<double>(i), p.rotation));
        // Counted per (type, foot) pair and compared with the quantities once every placement is
        // read.
        ++counts[{p.type, p.foot}];
        rings.push_back(placedOutline(problem, p));
        boxes.push_back(boxOf(rings.back()));
        rep.placedArea += std::fabs(signedArea(rings.back()));
        // The reported length is the largest right edge of the placed outlines.
        rep.length = std::max(rep.length, boxes.back().maxX);
    }
    for (const auto& [key, n] : counts)
        if (n > problem.types[key.first].quantity[key.second])
            fail(format("type %.0f foot %.0f: %.0f placed, more than planned", key.first,
                        key.second, n));

    const int n = static_cast<int>(rings.size());
    // Strip problems only check the strip's bounds and overlaps, not the gap, and return early.
    if (problem.strip) {
        std::vector<PreparedContour> shrunk(n);
        for (int i = 0; i < n; ++i) {
            const Box& b = boxes[i];
            if (rings[i].empty())
                continue;
            // Only the left, bottom and top sides are checked; no right-hand limit applies.
            if (b.minX < -tolerance || b.minY < -tolerance ||
                b.maxY > problem.stripHeight + tolerance)
                fail(format("#%.0f: outside the strip", i));
            // Shrinking by the tolerance lets pieces that overlap by no more than that pass. If
            // shrinking leaves nothing, the default contour stays. Only the first ring of the
            // result is used.
            const auto inner = offsetRing(rings[i], -tolerance);
            if (!inner.empty())
                shrunk[i] = PreparedContour(segmentsOf(inner.front()));
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                // Pairs whose boxes are apart cannot overlap and are skipped.
                if (boxes[i].maxX < boxes[j].minX || boxes[j].maxX < boxes[i].minX ||
                    boxes[i].maxY < boxes[j].minY || boxes[j].maxY < boxes[i].minY)
                    continue;
                if (ContoursOverlap(shrunk[i], shrunk[j]))
                    fail(format("#%.0f-#%.0f: overlap", i, j));
            }
        return rep;
    }

    for (int i = 0; i < n; ++i) {
        const Ring& q = rings[i];
        if (q.empty())
            continue;
        // The first vertex shows which side of the region the piece lies on. The boundary distance
        // then covers the rest, being 0 when the edges meet.
        if (!pointInRing(problem.region, q.front()) || boundaryDistance(q, problem.region) < need)
            fail(format("#%.0f: outside the hide or nearer its edge than the gap", i));
        for (size_t k = 0; k < problem.obstacles.size(); ++k) {
            const double d = ringDistance(q, problem.obstacles[k]);
            if (d < need)
                fail(format("#%.0f: %.3f mm from obstacle %.0f", i, d, static_cast<double>(k)));
        }
        // A zone matters only if its grade is below the type's minimum quality.
        const int grade = problem.types[placements[i].type].minQuality;
        for (const QualityZone& z : problem.zones)
            if (z.quality < grade && ringDistance(q, z.outline) < need)
                fail(format("#%.0f: on a zone of grade %.0f", i, z.quality));
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            // Boxes widened by the gap skip pairs that cannot come within it.
            if (rings[i].empty() || rings[j].empty() || a.maxX + problem.gap < b.minX ||
                b.maxX + problem.gap < a.minX || a.maxY + problem.gap < b.minY ||
                b.maxY + problem.gap < a.minY)
                continue;
            const double d = ringDistance(rings[i], rings[j]);
            if (d < need)
                fail(format("#%.0f-#%.0f: %.3f mm apart", i, j, d));
        }
    return rep;
}

} // namespace plaquet::nesting
