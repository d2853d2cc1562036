// The sectioning keeps its three promises (tolerance, section length, turn)
// on a table of curves, adapts to curvature, and survives hostile input.
#include "libs/curvemath/CurveMath.h"
#include "libs/curvemath/DrawingLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace plaquet::curvemath {
namespace {

Point bezier(const Point (&c)[4], double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
            a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

double distanceToChain(Point p, const std::vector<Point>& chain) {
    double best = INFINITY;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        Point a = chain[i], b = chain[i + 1];
        double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double t =
            len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

struct Case {
    const char* name;
    Point c[4];
    double step;
};

TEST(CurveMath, ChainsKeepToleranceLengthAndEndPoints) {
    const Case cases[] = {
        {"quarter circle r=50", {{50, 0}, {50, 27.6}, {27.6, 50}, {0, 50}}, 2},
        {"s-curve", {{0, 0}, {100, 80}, {-50, 80}, {60, 0}}, 2},
        {"cusp", {{0, 0}, {100, 100}, {0, 100}, {100, 0}}, 2},
        {"straight", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 2},
        {"tiny", {{5, 5}, {5.01, 5.02}, {5.03, 5.01}, {5.04, 5}}, 2},
        {"long step", {{0, 0}, {0, 300}, {300, 300}, {300, 0}}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chain = sectionCubic(c.c[0], c.c[1], c.c[2], c.c[3], 0.2, c.step, 0.7);
        ASSERT_GE(chain.size(), 2u);
        // Weighing a curve beforehand gives the sections it then becomes.
        EXPECT_EQ(countCubicSections(c.c[0], c.c[1], c.c[2], c.c[3], 0.2, c.step, 0.7),
                  chain.size() - 1);
        EXPECT_EQ(chain.front(), c.c[0]);
        EXPECT_EQ(chain.back(), c.c[3]);
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            EXPECT_LE(std::hypot(chain[i + 1].x - chain[i].x, chain[i + 1].y - chain[i].y),
                      c.step + 1e-9);
        for (int k = 0; k <= 400; ++k)
            EXPECT_LE(distanceToChain(bezier(c.c, k / 400.0), chain), 0.2 + 1e-9);
    }
}

TEST(CurveMath, TightCurvesGetMoreSectionsThanGentleOnes) {
    // Same end points, no length limit: only the bend decides.
    auto gentle = sectionCubic({0, 0}, {30, 5}, {70, 5}, {100, 0}, 0.2, 0, 0.7);
    auto tight = sectionCubic({0, 0}, {30, 90}, {70, 90}, {100, 0}, 0.2, 0, 0.7);
    EXPECT_LT(gentle.size(), tight.size());
    EXPECT_LE(gentle.size(), 9u);
    // The angle limit alone splits a bend even when the tolerance is loose.
    auto byAngle = sectionCubic({0, 0}, {0, 1}, {1, 1}, {1, 0}, 100, 0, 0.7);
    EXPECT_GE(byAngle.size(), 5u);
    // This curve turns by half a turn: a wider limit needs fewer sections,
    // one beyond a right angle still splits it, one of half a turn does not.
    struct AngleCase {
        double limit;
        size_t minPoints, maxPoints;
    };
    const AngleCase angles[] = {{1.2, 3, byAngle.size() - 1}, {2.0, 3, 4}, {3.2, 2, 2}};
    for (const auto& a : angles) {
        auto chain = sectionCubic({0, 0}, {0, 1}, {1, 1}, {1, 0}, 100, 0, a.limit);
        EXPECT_GE(chain.size(), a.minPoints) << a.limit;
        EXPECT_LE(chain.size(), a.maxPoints) << a.limit;
    }
}

TEST(CurveMath, HostileInputStaysBounded) {
    const double nan = std::nan("");
    auto bad = sectionCubic({0, 0}, {nan, 1}, {2, INFINITY}, {3, 3}, 0.2, 2, 0.7);
    EXPECT_EQ(bad.size(), 2u);
    EXPECT_EQ(bad.back(), (Point{3, 3}));
    EXPECT_EQ(countCubicSections({0, 0}, {nan, 1}, {2, INFINITY}, {3, 3}, 0.2, 2, 0.7), 1u);
    // A huge curve with a tiny step is capped by the depth limit.
    auto huge = sectionCubic({0, 0}, {1e9, 0}, {1e9, 1e9}, {0, 1e9}, 0.2, 1e-6, 0.7);
    EXPECT_LE(huge.size(), (1u << kMaxDepth) + 1);
    EXPECT_EQ(huge.back(), (Point{0, 1e9}));
    EXPECT_EQ(countCubicSections({0, 0}, {1e9, 0}, {1e9, 1e9}, {0, 1e9}, 0.2, 1e-6, 0.7),
              huge.size() - 1);
    // Zero or NaN limits switch that criterion off rather than loop.
    auto loose = sectionCubic({0, 0}, {1, 1}, {2, 1}, {3, 0}, 0, nan, nan);
    EXPECT_EQ(loose.size(), 2u);
}

// The box of a cubic holds the drawn curve and nothing more: seeded random
// curves, against a dense sampling of each.
TEST(CurveBox, TightAroundTheDrawnCurve) {
    unsigned seed = 3;
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 20001) / 100.0 - 100.0;
    };
    for (int k = 0; k < 500; ++k) {
        const Point c[4] = {{rnd(), rnd()}, {rnd(), rnd()}, {rnd(), rnd()}, {rnd(), rnd()}};
        Box box;
        addCubicToBox(c[0], c[1], c[2], c[3], box);
        Box sampled;
        for (int i = 0; i <= 20000; ++i)
            sampled.add(bezier(c, i / 20000.0));
        // Sampling finds slightly less than the extremes, never more.
        EXPECT_LE(box.minX, sampled.minX + 1e-9);
        EXPECT_GE(box.maxX, sampled.maxX - 1e-9);
        EXPECT_LE(box.minY, sampled.minY + 1e-9);
        EXPECT_GE(box.maxY, sampled.maxY - 1e-9);
        EXPECT_NEAR(box.minX, sampled.minX, 1e-4);
        EXPECT_NEAR(box.maxX, sampled.maxX, 1e-4);
        EXPECT_NEAR(box.minY, sampled.minY, 1e-4);
        EXPECT_NEAR(box.maxY, sampled.maxY, 1e-4);
    }
}

TEST(DrawingLimits, PiecesLargerThanACuttingTableAreTold) {
    struct Case {
        double minX, minY, maxX, maxY;
        bool ok;
    } cases[] = {
        {0, 0, 100'000, 2'000, true},
        {-50'000, -50'000, 50'000, 50'000, true},
        {0, 0, 100'001, 10, false},
        {0, -7e29, 1, 0, false},
        {0, 0, INFINITY, 1, false},
        {NAN, 0, 1, 1, false},
    };
    for (const auto& c : cases) {
        std::string problem = pieceExtentProblem("the plot", c.minX, c.minY, c.maxX, c.maxY);
        EXPECT_EQ(problem.empty(), c.ok) << problem;
        if (!c.ok) {
            EXPECT_EQ(problem.rfind("the plot ", 0), 0u) << problem;
        }
    }
}

} // namespace
} // namespace plaquet::curvemath
