// Overlap of two closed contours: contact, collinear contact, containment,
// exact predicates, and agreement with an all-pairs reference on random shapes.
#include "libs/linefunc/ContoursOverlap.h"
#include "libs/linefunc/ExactPredicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace plaquet;

namespace {

using Poly = std::vector<std::pair<double, double>>;

// Closes the polygon by joining the last vertex back to the first, shifting every point by (dx,
// dy). For example, square(0, 0, 10) gives four segments, the last running from (0, 10) to (0, 0).
std::vector<LineSegment> ring(const Poly& p, double dx = 0, double dy = 0) {
    std::vector<LineSegment> s;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        s.push_back({a.first + dx, a.second + dy, b.first + dx, b.second + dy});
    }
    return s;
}

// Vertices run counterclockwise from the lower-left corner (x, y).
Poly square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// All segment pairs, then a crossing count over every segment: what the
// indexed test must agree with.
bool naiveOverlap(const std::vector<LineSegment>& a, const std::vector<LineSegment>& b) {
    // Any contact counts as overlap, including ends that only touch or collinear edges that share
    // a stretch.
    for (const auto& s : a)
        for (const auto& t : b)
            if (segmentsTouch(s.x0, s.y0, s.x1, s.y1, t.x0, t.y0, t.x1, t.y1))
                return true;
    // Even-odd ray cast towards +x. The half-open test on y counts a vertex lying exactly at
    // height y for only one of its two edges. It also skips horizontal edges, which keeps the
    // division at 264 away from zero.
    auto inside = [](const std::vector<LineSegment>& poly, double x, double y) {
        bool in = false;
        for (const auto& s : poly) {
            if ((s.y0 > y) == (s.y1 > y))
                continue;
            const double xc = s.x0 + (y - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0);
            if (xc > x)
                in = !in;
        }
        return in;
    };
    // With no contact, the two rings are either apart or one lies wholly inside the other, so
    // testing one vertex of each ring against the other decides. Both rings must be non-empty.
    return inside(a, b[0].x0, b[0].y0) || inside(b, a[0].x0, a[0].y0);
}

} // namespace

TEST(ContoursOverlap, CasesOfContactAndContainment) {
    // A concave outline: a V-shaped notch cut into the top edge down to (5, 5).
    const Poly notched = {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}};
    struct Case {
        const char* name;
        Poly a, b;
        bool overlap;
    } cases[] = {
        {"apart", square(0, 0, 10), square(20, 0, 10), false},
        {"boxes touch only at a corner gap", square(0, 0, 10), square(10.000001, 10, 5), false},
        {"crossing", square(0, 0, 10), square(5, 5, 10), true},
        {"shared edge, collinear", square(0, 0, 10), square(10, 0, 10), true},
        {"shared edge, partial", square(0, 0, 10), square(10, 3, 4), true},
        {"corner on corner", square(0, 0, 10), square(10, 10, 10), true},
        {"vertex on an edge", square(0, 0, 10), {{10, 5}, {15, 0}, {15, 10}}, true},
        {"small inside big", square(0, 0, 10), square(2, 2, 3), true},
        {"big around small", square(2, 2, 3), square(0, 0, 10), true},
        {"identical", square(0, 0, 10), square(0, 0, 10), true},
        {"in the notch, outside", notched, square(4.5, 8, 1), false},
        {"inside, ray through the notch vertex", notched, square(2, 5, 1), true},
        {"gap of a micron", square(0, 0, 10), square(10.001, 0, 10), false},
    };
    // Every case is run in both argument orders, because the answer must not depend on which
    // contour comes first.
    for (const Case& c : cases) {
        EXPECT_EQ(ContoursOverlap(ring(c.a), ring(c.b)), c.overlap) << c.name;
        EXPECT_EQ(ContoursOverlap(ring(c.b), ring(c.a)), c.overlap) << c.name << " (swapped)";
    }
}

// The prepared overload with an offset must match translating b and using the plain overload. With
// b at y 3 to 7, dx = -4 puts b at x -4 to 0, touching a's left edge. At dx = -5 and 12 the
// squares are apart, at 3 b is inside, at 10 b touches the right edge, and at 10.5 it is clear of
// it.
TEST(ContoursOverlap, OffsetMatchesTranslatedCopy) {
    const auto a = ring(square(0, 0, 10));
    const auto b = ring(square(0, 0, 4));
    const PreparedContour pa(a), pb(b);
    for (double dx : {-5.0, -4.0, 3.0, 10.0, 10.5, 12.0})
        EXPECT_EQ(ContoursOverlap(pa, pb, dx, 3.0),
                  ContoursOverlap(a, ring(square(0, 0, 4), dx, 3)))
            << dx;
}

// The edge from (0, 10) back to (0, 0) is absent. square(3, 3, 2) lies inside and must count.
// square(-1, 4, 0.5) spans x -1 to -0.5, left of that gap, and must not count.
TEST(ContoursOverlap, OpenEndIsClosedForContainment) {
    // The last segment stops short of the start; inside must still be defined.
    std::vector<LineSegment> open = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}};
    EXPECT_TRUE(ContoursOverlap(open, ring(square(3, 3, 2))));
    EXPECT_FALSE(ContoursOverlap(open, ring(square(-1, 4, 0.5))));
}

TEST(ExactPredicates, OrientationNearACollinearLineIsExact) {
    // Points a few units in the last place off y = x: naive arithmetic gets
    // many of these signs wrong.
    const double ulp = std::ldexp(1.0, -53);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            // j > i puts the point above y = x, where +1 is expected; j == i lies exactly on the
            // line, where 0 is expected. That gives 256 exact sign checks.
            const int expected = (j > i) - (j < i);
            EXPECT_EQ(orient2d(0.5 + i * ulp, 0.5 + j * ulp, 12, 12, 24, 24), expected)
                << i << "," << j;
        }
}

TEST(ExactPredicates, SegmentContactCases) {
    struct Case {
        const char* name;
        double p[4], q[4];
        bool touch;
    } cases[] = {
        {"cross", {0, 0, 2, 2}, {0, 2, 2, 0}, true},
        {"end on segment", {0, 0, 2, 0}, {1, 0, 1, 5}, true},
        {"collinear overlap", {0, 0, 4, 0}, {3, 0, 6, 0}, true},
        {"collinear end to end", {0, 0, 4, 0}, {4, 0, 6, 0}, true},
        {"collinear apart", {0, 0, 4, 0}, {4.5, 0, 6, 0}, false},
        {"parallel", {0, 0, 4, 0}, {0, 1, 4, 1}, false},
        {"would cross if longer", {0, 0, 1, 1}, {3, 0, 2, 1}, false},
        {"point on segment", {1, 1, 1, 1}, {0, 0, 2, 2}, true},
        {"point off segment", {1, 1.5, 1, 1.5}, {0, 0, 2, 2}, false},
    };
    // A zero-length segment, as in the "point" cases, must touch only when its point lies on the
    // other segment.
    for (const Case& c : cases) {
        EXPECT_EQ(segmentsTouch(c.p[0], c.p[1], c.p[2], c.p[3], c.q[0], c.q[1], c.q[2], c.q[3]),
                  c.touch)
            << c.name;
        EXPECT_EQ(segmentsTouch(c.q[0], c.q[1], c.q[2], c.q[3], c.p[0], c.p[1], c.p[2], c.p[3]),
                  c.touch)
            << c.name << " (swapped)";
    }
}

TEST(ContoursOverlap, AgreesWithAllPairsOnRandomShapes) {
    // Star-shaped outlines on a coarse lattice so that collinear edges,
    // shared vertices and nesting all occur often.
    std::mt19937 rng(7);
    auto star = [&](int n, double cx, double cy, double r) {
        std::uniform_real_distribution<double> radius(0.3 * r, r);
        Poly p;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * i / n, rr = radius(rng);
            // Rounding to integers makes collinear edges likely. With up to 200 vertices on a
            // radius as small as 3, consecutive vertices often coincide, which gives zero-length
            // segments.
            p.push_back({std::round(cx + rr * std::cos(t)), std::round(cy + rr * std::sin(t))});
        }
        return p;
    };
    std::uniform_int_distribution<int> pos(0, 60), size(3, 40), count(3, 200);
    int overlaps = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        // a always sits at (30, 30), while b's centre ranges over 0 to 60 on each axis, so the
        // pairs range from far apart to nested.
        const auto a = ring(star(count(rng), 30, 30, size(rng)));
        const auto b = ring(star(count(rng), pos(rng), pos(rng), size(rng)));
        const bool expected = naiveOverlap(a, b);
        overlaps += expected;
        // The ASSERT stops at the first disagreement and reports its trial number.
        ASSERT_EQ(ContoursOverlap(a, b), expected) << "trial " << trial;
        ASSERT_EQ(ContoursOverlap(b, a), expected) << "trial " << trial;
    }
    // Both bounds keep overlapping and separate pairs common, so agreement cannot come from an
    // answer that is almost always the same.
    EXPECT_GT(overlaps, 300);
    EXPECT_LT(overlaps, 1200);
}
