// Splines to Beziers: exact for low degrees, within tolerance for high
// degrees and weights, through the fit points when only those are given.
#include "libs/dxfreader/Curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace plaquet::dxf {
namespace {

// Reference: de Boor evaluation of a (rational) B-spline at u.
Vec2 deBoor(const SplineData& s, double u) {
    // The span index k starts at the degree p and moves right while u reaches the next knot, but
    // stops at n-1, so a u equal to the last knot still evaluates in the final span instead of
    // running past the control points.
    const int p = s.degree;
    const auto& U = s.knots;
    int n = static_cast<int>(s.control.size());
    int k = p;
    while (k < n - 1 && u >= U[static_cast<size_t>(k + 1)])
        ++k;
    // Control points are multiplied by their weights and the weights kept in w, so the same
    // blending serves rational splines; the final division restores the point, and an empty weight
    // list means weight 1 throughout.
    std::vector<double> x(static_cast<size_t>(p) + 1), y(x.size()), w(x.size());
    for (int j = 0; j <= p; ++j) {
        size_t i = static_cast<size_t>(j + k - p);
        double wt = s.weights.empty() ? 1.0 : s.weights[i];
        x[static_cast<size_t>(j)] = s.control[i].x * wt;
        y[static_cast<size_t>(j)] = s.control[i].y * wt;
        w[static_cast<size_t>(j)] = wt;
    }
    // Each round r overwrites the entries from the top index down, so x[jj-1] still holds the
    // previous round's value when x[jj] reads it; after p rounds index p holds the curve point.
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            size_t i = static_cast<size_t>(j + k - p);
            double a = (u - U[i]) / (U[i + static_cast<size_t>(p + 1 - r)] - U[i]);
            size_t jj = static_cast<size_t>(j);
            x[jj] = (1 - a) * x[jj - 1] + a * x[jj];
            y[jj] = (1 - a) * y[jj - 1] + a * y[jj];
            w[jj] = (1 - a) * w[jj - 1] + a * w[jj];
        }
    size_t last = static_cast<size_t>(p);
    return {x[last] / w[last], y[last] / w[last]};
}

// Largest distance from points of the reference curve to the Beziers.
double deviation(const std::vector<PathSegment>& segs, const std::function<Vec2(double)>& curve) {
    // Each Bezier becomes 201 samples, and the chords between them stand in for the output curve.
    std::vector<Vec2> dense;
    for (const auto& s : segs)
        for (int i = 0; i <= 200; ++i)
            dense.push_back(s.at(i / 200.0));
    double worst = 0;
    // For 401 points on the reference curve this takes the distance to the nearest chord and
    // returns the largest of these, so it measures how far the reference strays from the output,
    // not the other way round.
    for (int i = 0; i <= 400; ++i) {
        Vec2 q = curve(i / 400.0);
        double best = 1e300;
        for (size_t k = 0; k + 1 < dense.size(); ++k) { // distance to the chord
            Vec2 a = dense[k], ab = dense[k + 1] - a;
            double len2 = dot(ab, ab);
            // The projection is clamped to the chord's ends; a zero-length chord measures to its
            // start point.
            double t = len2 > 0 ? std::clamp(dot(q - a, ab) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, length(q - (a + ab * t)));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

// Builds a clamped uniform knot vector of n+p+1 knots: p+1 zeros, p+1 ones, evenly spaced between.
// Degree 3 with 7 points gives 0,0,0,0,0.25,0.5,0.75,1,1,1,1.
SplineData clamped(int degree, std::vector<Vec2> control) {
    SplineData s;
    s.degree = degree;
    s.control = std::move(control);
    size_t n = s.control.size(), p = static_cast<size_t>(degree);
    for (size_t i = 0; i < n + p + 1; ++i)
        s.knots.push_back(i <= p ? 0.0 : i >= n ? 1.0 : double(i - p) / double(n - p));
    return s;
}

TEST(CurvesTest, BSplinesFollowTheirDefinition) {
    std::vector<Vec2> pts = {{0, 0}, {10, 30}, {25, -5}, {40, 20}, {55, 0}, {60, 35}, {80, 10}};
    struct Case {
        const char* name;
        SplineData spline;
        double tolerance;
    };
    // These weights on these three points give a quarter of the unit circle, which the next test
    // checks point by point.
    SplineData rational = clamped(2, {{1, 0}, {1, 1}, {0, 1}});
    rational.weights = {1, std::sqrt(0.5), 1};
    SplineData unclamped;
    unclamped.degree = 3;
    unclamped.control = pts;
    // Knots 0 to 10 with no repeats: the defined range is U[3] to U[7], that is 3 to 7.
    for (int i = 0; i < 11; ++i)
        unclamped.knots.push_back(i);
    SplineData interiorMultiple = clamped(3, pts);
    // A triple interior knot in a cubic leaves the curve only continuous at 0.5, a corner the
    // conversion has to keep.
    interiorMultiple.knots = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    Case cases[] = {
        {"degree 1", clamped(1, pts), 1e-9}, {"degree 2", clamped(2, pts), 1e-9},
        {"degree 3", clamped(3, pts), 1e-9}, {"degree 5", clamped(5, pts), 0.01},
        {"degree 6", clamped(6, pts), 0.01}, {"rational quarter circle", rational, 0.001},
        {"unclamped", unclamped, 1e-9},      {"corner knot", interiorMultiple, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PathSegment> out;
        std::string why;
        ASSERT_TRUE(splineToBeziers(c.spline, 0.005, out, why)) << why;
        const auto& U = c.spline.knots;
        // The curve is defined from knot U[p] to U[n]; t from 0 to 1 in the deviation check is
        // mapped onto that range.
        double lo = U[static_cast<size_t>(c.spline.degree)], hi = U[c.spline.control.size()];
        // Chords of 1/200 of a piece leave a few micrometres of their own.
        EXPECT_LT(deviation(out, [&](double t) { return deBoor(c.spline, lo + (hi - lo) * t); }),
                  c.tolerance + 0.002);
        Vec2 start = deBoor(c.spline, lo);
        EXPECT_NEAR(out.front().p0.x, start.x, 1e-9);
        EXPECT_NEAR(out.front().p0.y, start.y, 1e-9);
    }
}

TEST(CurvesTest, RationalCircleStaysOnTheCircle) {
    SplineData s = clamped(2, {{1, 0}, {1, 1}, {0, 1}});
    s.weights = {1, std::sqrt(0.5), 1};
    std::vector<PathSegment> out;
    std::string why;
    ASSERT_TRUE(splineToBeziers(s, 0.0005, out, why));
    for (const auto& seg : out)
        for (int i = 0; i <= 10; ++i)
            EXPECT_NEAR(length(seg.at(i / 10.0)), 1.0, 0.0005);
}

TEST(CurvesTest, FitPointsAreInterpolated) {
    SplineData s;
    s.fit = {{0, 0}, {10, 8}, {20, 0}, {35, 12}, {40, 0}};
    std::vector<PathSegment> out;
    std::string why;
    ASSERT_TRUE(splineToBeziers(s, 0.005, out, why));
    // Five fit points leave four gaps, one Bezier each.
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].p0.x, s.fit[i].x, 1e-12);
        EXPECT_NEAR(out[i].p3.y, s.fit[i + 1].y, 1e-12);
        if (i > 0) { // smooth joins: the handles are collinear
            Vec2 a = out[i - 1].p3 - out[i - 1].p2, b = out[i].p1 - out[i].p0;
            EXPECT_NEAR(cross(a, b), 0, 1e-9);
        }
    }
}

TEST(CurvesTest, UnusableSplinesAreRefusedWithAReason) {
    SplineData badKnots = clamped(3, {{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    // These knots decrease and number 5, where 4 points of degree 3 need 8.
    badKnots.knots = {0, 1, 0.5, 2, 3};
    // Degree 40 with 41 points; the default spline has neither control nor fit points.
    SplineData tooHigh = clamped(40, std::vector<Vec2>(41, Vec2{1, 1}));
    SplineData empty;
    for (const SplineData* s : {&badKnots, &tooHigh, &empty}) {
        std::vector<PathSegment> out;
        std::string why;
        EXPECT_FALSE(splineToBeziers(*s, 0.005, out, why));
        EXPECT_FALSE(why.empty());
    }
}

} // namespace
} // namespace plaquet::dxf
