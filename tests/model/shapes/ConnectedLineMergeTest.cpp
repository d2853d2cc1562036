// Merge of connected lines on shapes: which pieces join, in which direction,
// and that the indexed search agrees with comparing all pairs.
#include "model/shapes/ConnectedLineMerge.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace plaquet;
using test::describe;
using test::polyline;
using test::shape;

namespace {

struct In {
    ShapePath path;
    uint32_t color = 0;
};

std::vector<std::string> merge(std::vector<In> in, double d = 0.1,
                               MergeSearch search = MergeSearch::Indexed) {
    std::vector<std::unique_ptr<CShape>> shapes;
    for (In& i : in)
        shapes.push_back(shape(std::move(i.path), i.color));
    std::vector<std::string> out;
    for (const auto& s : mergeConnectedShapes(std::move(shapes), d, search))
        out.push_back(describe(s->path()) +
                      (s->GetColor() ? " c" + std::to_string(s->GetColor()) : ""));
    return out;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(ConnectedLineMerge, JoinsOnlySameColourWithinTolerance) {
    struct Case {
        const char* name;
        std::vector<In> in;
        double d;
        Strings expected;
    };
    const Case cases[] = {
        {"same colour end to end",
         {{polyline({{0, -1}, {10, 0}}), 1}, {polyline({{10, 0}, {10, 10}}), 1}},
         0.1,
         {"0,-1 10,0 10,0 10,10 c1"}},
        {"different colours stay apart",
         {{polyline({{0, -1}, {10, 0}}), 1}, {polyline({{10, 0}, {10, 10}}), 2}},
         0.1,
         {"0,-1 10,0 c1", "10,0 10,10 c2"}},
        {"gap just under d on both axes joins",
         {{polyline({{0, -1}, {10, 0}})}, {polyline({{10.099f, 0.099f}, {10, 10}})}},
         0.1,
         {"0,-1 10,0 10.099,0.099 10,10"}},
        {"gap beyond d on one axis stays",
         {{polyline({{0, -1}, {10, 0}})}, {polyline({{10, 0.11f}, {10, 10}})}},
         0.1,
         {"0,-1 10,0", "10,0.11 10,10"}},
        {"negative tolerance counts as its size",
         {{polyline({{0, -1}, {10, 0}})}, {polyline({{10.05f, 0}, {10, 10}})}},
         -0.1,
         {"0,-1 10,0 10.05,0 10,10"}},
        {"coincident points are dropped, closed shapes pass",
         {{polyline({{3, 3}, {3, 3}})},
          {polyline({{0, 0}, {4, 0}, {4, 4}, {0, 0.0005f}})},
          {polyline({{7, 7}, {7.0005f, 7}})}},
         0.1,
         {"0,0 4,0 4,4 0,0.0005 z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(merge(c.in, c.d), c.expected) << c.name;
}

TEST(ConnectedLineMerge, ReversesCandidatesAtBothEnds) {
    // The current piece (top-most) meets one piece at each end, each with its
    // last point; both are turned to continue the chain.
    const Strings out = merge({
        {polyline({{20, 6}, {10, 1}})},     // touches the end, reversed
        {polyline({{0, 0}, {10, 1}})},      // current
        {polyline({{-10, 5}, {0, 0.05f}})}, // touches the start, reversed
    });
    EXPECT_EQ(out, Strings({"-10,5 0,0.05 0,0 10,1 10,1 20,6"}));
}

TEST(ConnectedLineMerge, ThreeLinesInAPointJoinTheStraightestPair) {
    // The current line's straight continuation wins over the side branch.
    EXPECT_EQ(merge({{polyline({{0, -10}, {0, 0}})},
                     {polyline({{0, 0}, {10, 1}})},
                     {polyline({{0, 0}, {1, 10}})}}),
              Strings({"0,-10 0,0 0,0 1,10", "0,0 10,1"}));
    // When the two others continue each other better, the current line stays
    // alone (the pair is ambiguous for it) and the pair joins later.
    EXPECT_EQ(merge({{polyline({{0, -10}, {0, 0}})},
                     {polyline({{0, 0}, {-10, -1}})},
                     {polyline({{0, 0}, {10, 1}})}}),
              Strings({"0,-10 0,0", "-10,-1 0,0 0,0 10,1"}));
    // Four lines in a point: the current line's best partner pairs better
    // with a third, so both leave and the current line takes the fourth.
    EXPECT_EQ(merge({{polyline({{0, -10}, {0, 0}})},
                     {polyline({{0, 0}, {10, 3}})},
                     {polyline({{0, 0}, {-10, -3}})},
                     {polyline({{0, 0}, {-10, 1}})}}),
              Strings({"0,-10 0,0 0,0 -10,1", "-10,-3 0,0 0,0 10,3"}));
}

TEST(ConnectedLineMerge, ChainThatComesRoundIsClosed) {
    // A square of four loose sides in mixed directions; a spur from a corner
    // (a worse continuation than either side) stays on its own.
    const Strings out = merge({{polyline({{10, 10}, {0, 10}})},
                               {polyline({{0, 0}, {10, 0}})},
                               {polyline({{10, 10}, {10, 0}})},
                               {polyline({{0, 0}, {0, 10}})},
                               {polyline({{10, 10}, {7, 7}})}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[0].find(" z"), std::string::npos) << out[0];
    EXPECT_EQ(std::count(out[0].begin(), out[0].end(), ','), 8) << out[0]; // 4 sides
    EXPECT_EQ(out[1], "10,10 7,7");
}

TEST(ConnectedLineMerge, ResultKeepsTheOrderOfFirstPieces) {
    // Sorted by top the chain would come first; the result follows the input
    // order of each chain's first piece instead.
    const Strings out = merge({{polyline({{0, 50}, {10, 50}})},   // 0, alone
                               {polyline({{20, 0}, {30, 1}})},    // 1, chain start
                               {polyline({{0, 30}, {10, 30}})},   // 2, alone
                               {polyline({{30, 1}, {30, 40}})}}); // 3, joins 1
    EXPECT_EQ(out, Strings({"0,50 10,50", "20,0 30,1 30,1 30,40", "0,30 10,30"}));
}

TEST(ConnectedLineMerge, IndexedSearchAgreesWithAllPairs) {
    // Seeded drawings: outlines chopped into pieces in random order and
    // direction, with jitter below the tolerance, T-junctions, stray and
    // degenerate lines, and three colours.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(0, 1);
        std::vector<ShapePath> paths;
        std::vector<uint32_t> colors;
        auto add = [&](PointF a, PointF b, uint32_t c) {
            if (u(rng) < 0.5f)
                std::swap(a, b);
            paths.push_back(polyline({a, b}));
            colors.push_back(c);
        };
        for (int poly = 0; poly < 30; ++poly) {
            const float cx = u(rng) * 200, cy = u(rng) * 200, r = 2 + u(rng) * 10;
            const int n = 3 + static_cast<int>(u(rng) * 12);
            const uint32_t c = static_cast<uint32_t>(u(rng) * 3);
            const bool open = u(rng) < 0.3f;
            std::vector<PointF> pts;
            for (int k = 0; k < n; ++k) {
                const float a = 6.2831853f * k / n;
                pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            for (int k = 0; k + (open ? 1 : 0) < n; ++k) {
                PointF a = pts[k], b = pts[(k + 1) % n];
                a.x += (u(rng) - 0.5f) * 0.08f;
                b.y += (u(rng) - 0.5f) * 0.08f;
                add(a, b, c);
            }
            if (u(rng) < 0.3f) // a spoke from a corner: three lines in a point
                add(pts[0], {cx, cy}, c);
        }
        for (int k = 0; k < 20; ++k) {
            const PointF a{u(rng) * 200, u(rng) * 200};
            add(a, k % 5 ? PointF{a.x + u(rng) * 5, a.y + u(rng) * 5} : a, 0);
        }
        std::vector<size_t> order(paths.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<In> in;
        for (size_t i : order)
            in.push_back({paths[i], colors[i]});
        const Strings fast = merge(in, 0.1, MergeSearch::Indexed);
        EXPECT_EQ(fast, merge(in, 0.1, MergeSearch::AllPairs)) << "seed " << seed;
        EXPECT_LT(fast.size(), in.size()) << "seed " << seed;
    }
}
