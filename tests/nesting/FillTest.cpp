// The fill on small generated free regions with traps, checked on the
// original outlines by checkLayout; quantities, turns, feet, determinism and
// Stop.
#include "nesting/core/LayoutCheck.h"
#include "nesting/core/NestInstance.h"
#include "nesting/core/NestProblem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace plaquet::nesting;

namespace {

Ring rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Ring moved(Ring r, double dx, double dy) {
    for (Pt& p : r) {
        p.x += dx;
        p.y += dy;
    }
    return r;
}

// A U opening upwards: outer w x h, walls t thick.
Ring uShape(double w, double h, double t) {
    return {{0, 0}, {w, 0}, {w, h}, {w - t, h}, {w - t, t}, {t, t}, {t, h}, {0, h}};
}

PieceType type(std::string name, Ring left, int qL, int qR = 0,
               std::vector<double> turns = {0, 180}) {
    PieceType t;
    t.name = std::move(name);
    t.outline[kLeft] = left;
    t.outline[kRight] = mirroredX(left);
    t.quantity[kLeft] = qL;
    t.quantity[kRight] = qR;
    t.rotations = std::move(turns);
    return t;
}

// A fixed amount of work (the first layout and two rounds) under a time
// limit a loaded machine never reaches, so that results do not depend on
// the load.
FillOptions quick(int threads = 1) {
    FillOptions o;
    o.seconds = 600;
    o.maxRounds = 2;
    o.threads = threads;
    o.seed = 7;
    return o;
}

void expectValid(const NestProblem& p, const FillResult& r) {
    const CheckReport c = checkLayout(p, r.placements);
    EXPECT_TRUE(c.feasible) << (c.errors.empty() ? "" : c.errors.front());
    EXPECT_EQ(static_cast<int>(r.placements.size()), r.placedPieces);
}

int countOf(const FillResult& r, int type, Foot foot = kLeft) {
    int n = 0;
    for (const Placement& p : r.placements)
        n += p.type == type && p.foot == foot;
    return n;
}

TEST(Fill, TrapsOfTheFreeRegion) {
    // A defect inside the concavity of a hand-placed U: the cavity looks
    // free from outside, the defect fills part of it.
    {
        NestProblem p;
        p.gap = 2;
        p.region = rect(0, 0, 300, 200);
        p.obstacles = {moved(uShape(120, 100, 10), 20, 20), rect(70, 60, 80, 70)};
        p.types = {type("square", rect(0, 0, 30, 30), 40)};
        const FillResult r = fill(p, quick());
        expectValid(p, r);
        EXPECT_GT(r.placedPieces, 10);
    }
    // Two rooms joined by a corridor narrower than every piece: nothing may
    // sit in the corridor, the rooms fill.
    {
        NestProblem p;
        p.gap = 2;
        p.region = {{0, 0},     {100, 0},   {100, 45}, {200, 45}, {200, 0},   {300, 0},
                    {300, 100}, {200, 100}, {200, 55}, {100, 55}, {100, 100}, {0, 100}};
        p.types = {type("tab", rect(0, 0, 40, 14), 30, 0, {0, 90, 180, 270})};
        const FillResult r = fill(p, quick());
        expectValid(p, r);
        EXPECT_GE(r.placedPieces, 8);
        for (const Placement& pl : r.placements) {
            const Box b = boxOf(placedOutline(p, pl));
            EXPECT_TRUE(b.maxX <= 100 || b.minX >= 200) << pl.dx << "," << pl.dy;
        }
    }
    // A U-shaped piece fits round a defect standing in its notch, where its
    // convex hull would not fit at all.
    {
        NestProblem p;
        p.gap = 2;
        p.region = rect(0, 0, 110, 90);
        p.obstacles = {rect(45, 42, 65, 88)};
        p.types = {type("u", uShape(100, 80, 30), 1, 0, {0})};
        const FillResult r = fill(p, quick());
        expectValid(p, r);
        EXPECT_EQ(r.placedPieces, 1);
    }
    // A zone of grade 1 over the right half: only linings (grade 1) may use it.
    {
        NestProblem p;
        p.gap = 2;
        p.region = rect(0, 0, 400, 200);
        p.zones = {{1, rect(200, 0, 400, 200)}};
        p.types = {type("upper", rect(0, 0, 40, 30), 40), type("lining", rect(0, 0, 40, 30), 40)};
        p.types[0].minQuality = 2;
        p.types[1].minQuality = 1;
        const FillResult r = fill(p, quick());
        expectValid(p, r);
        int liningsInZone = 0;
        for (const Placement& pl : r.placements) {
            const Box b = boxOf(placedOutline(p, pl));
            if (pl.type == 0)
                EXPECT_LE(b.maxX, 198.0 + 1e-6);
            else
                liningsInZone += b.minX >= 200;
        }
        EXPECT_GT(liningsInZone, 10);
    }
}

TEST(Fill, QuantitiesTurnsAndFeet) {
    NestProblem p;
    p.gap = 1;
    p.region = rect(0, 0, 500, 300);
    // An asymmetric piece: a right triangle with its right angle at the left.
    const Ring tri = {{0, 0}, {60, 0}, {0, 30}};
    p.types = {type("tri", tri, 3, 2, {90}), type("bar", rect(0, 0, 50, 10), 5, 0, {0, 180})};
    const FillResult r = fill(p, quick());
    expectValid(p, r);
    EXPECT_EQ(countOf(r, 0, kLeft), 3);
    EXPECT_EQ(countOf(r, 0, kRight), 2);
    EXPECT_EQ(countOf(r, 1, kLeft), 5);
    EXPECT_EQ(countOf(r, 1, kRight), 0);
    for (const Placement& pl : r.placements) {
        if (pl.type == 0)
            EXPECT_EQ(pl.rotation, 90);
        else
            EXPECT_TRUE(pl.rotation == 0 || pl.rotation == 180);
    }
}

TEST(Fill, RightFootFromTheLeftWhenNotGiven) {
    const std::string json =
        R"({"gap_mm": 2, "hide": {"outline": [[0,0],[400,0],[400,300],[0,300]]},
      "remaining": [{"name": "Heel", "outline_L": [[0,0],[60,0],[0,30]],
                     "rotations_deg": [0], "quantity": {"L": 1, "R": 1}}]})";
    const auto p = readInstance(json);
    ASSERT_TRUE(p);
    const Ring& right = p->types[0].outline[kRight];
    ASSERT_EQ(right.size(), 3u);
    // Mirrored in the y axis and back at x >= 0: the right angle is now at x = 60.
    const Box b = boxOf(right);
    EXPECT_EQ(b.minX, 0);
    EXPECT_EQ(b.maxX, 60);
    bool cornerAtRight = false;
    for (const Pt& q : right)
        cornerAtRight |= q.x == 60 && q.y == 30;
    EXPECT_TRUE(cornerAtRight);
    // A triangular pocket with its right angle at the bottom right: only the
    // mirror image fits (no turns allowed).
    NestProblem pocket = *p;
    pocket.region = {{-20, -5}, {75, -5}, {75, 45}};
    const FillResult r = fill(pocket, quick());
    expectValid(pocket, r);
    EXPECT_EQ(countOf(r, 0, kRight), 1);
    EXPECT_EQ(countOf(r, 0, kLeft), 0);
}

NestProblem mixedHide() {
    NestProblem p;
    p.gap = 2;
    p.region = {{0, 0}, {420, 20}, {460, 260}, {200, 300}, {10, 240}};
    p.obstacles = {rect(150, 100, 190, 130), moved(uShape(90, 70, 15), 250, 60)};
    p.types = {type("big", {{0, 0}, {90, 0}, {100, 40}, {45, 60}, {0, 40}}, 6, 6),
               type("small", rect(0, 0, 25, 18), 15, 15, {0, 90, 180, 270})};
    return p;
}

// Pieces that interlock only when turned against each other: a bottom-left
// pass leaves gaps between them, the overlap search closes them.
NestProblem interlockingStrip() {
    NestProblem p;
    p.strip = true;
    p.stripHeight = 100;
    p.types = {type("a", {{0, 0}, {40, 0}, {40, 40}, {0, 10}}, 8, 0, {0, 90, 180, 270}),
               type("b", {{0, 0}, {30, 0}, {15, 50}}, 8, 0, {0, 180})};
    return p;
}

TEST(Fill, SameSeedSameLayout) {
    // A strip round is longer: one is enough to show the overlap search repeats.
    for (const auto& [p, rounds] : {std::pair{mixedHide(), 3}, {interlockingStrip(), 1}}) {
        FillOptions o = quick(2);
        o.maxRounds = rounds;
        const FillResult a = fill(p, o);
        const FillResult b = fill(p, o);
        expectValid(p, a);
        ASSERT_EQ(a.placements.size(), b.placements.size());
        for (size_t i = 0; i < a.placements.size(); ++i) {
            EXPECT_EQ(a.placements[i].type, b.placements[i].type);
            EXPECT_EQ(a.placements[i].foot, b.placements[i].foot);
            EXPECT_EQ(a.placements[i].rotation, b.placements[i].rotation);
            EXPECT_EQ(a.placements[i].dx, b.placements[i].dx);
            EXPECT_EQ(a.placements[i].dy, b.placements[i].dy);
        }
        EXPECT_EQ(a.rounds, rounds);
    }
}

TEST(Fill, FreeAreaCountsEachCoveredPartOnce) {
    // Obstacles reaching past the hide, overlapping one another, one inside
    // another, and a slanted one: each covered part of the hide counts once.
    NestProblem p;
    p.gap = 2;
    p.region = rect(0, 0, 100, 100);
    p.obstacles = {rect(90, 40, 110, 60), // 10 x 20 on the hide
                   rect(20, 20, 30, 30),
                   rect(25, 20, 35, 30), // together 15 x 10
                   rect(50, 50, 70, 70),
                   {{55, 55}, {65, 55}, {60, 65}},            // 20 x 20
                   {{70, 10}, {80, 20}, {70, 30}, {60, 20}}}; // 200 mm2
    p.types = {type("square", rect(0, 0, 12, 12), 3)};
    const double expected = 10000 - 200 - 150 - 400 - 200;
    EXPECT_NEAR(freeAreaOf(p), expected, 1e-6);
    const FillResult r = fill(p, quick());
    EXPECT_NEAR(r.freeArea, expected, 1e-6);
    expectValid(p, r);
}

TEST(Fill, OutlinesThatCrossThemselves) {
    const Ring bowTie = {{10, 77}, {60, 10}, {60, 30}, {10, 30}};
    struct Case {
        Ring ring;
        bool crosses;
    } cases[] = {
        {rect(0, 0, 10, 10), false},
        {{{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}, false}, // repeated points
        {uShape(120, 100, 10), false},
        {bowTie, true},
        {{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}, true}, // touches itself
        {{{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 10}}, true},        // runs back on itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(selfCrossing(c.ring), c.crosses) << c.ring.size() << " points";

    // A hand-placed bow-tie and a piece drawn as one: the layout keeps the
    // gap from the whole bow-tie and leaves the crossing piece out.
    NestProblem p;
    p.gap = 2;
    p.region = rect(0, 0, 200, 140);
    p.obstacles = {bowTie};
    p.types = {type("crossing", {{0, 0}, {20, 25}, {20, 10}, {5, 25}}, 3),
               type("square", rect(0, 0, 15, 15), 20)};
    const FillResult r = fill(p, quick());
    expectValid(p, r);
    EXPECT_GT(r.placedPieces, 10);
    for (const Placement& pl : r.placements)
        EXPECT_EQ(pl.type, 1);
}

TEST(Fill, StopLeavesAValidLayout) {
    for (const NestProblem& p : {mixedHide(), interlockingStrip()}) {
        std::atomic<bool> stop{false};
        FillOptions o = quick(2);
        o.maxRounds = 0; // until Stop
        o.stop = &stop;
        std::atomic<int> reports{0};
        o.progress = [&](const FillProgress& pr) {
            ++reports;
            EXPECT_TRUE(checkLayout(p, pr.placements).feasible);
        };
        // Stop a little after the first layout, during the rounds.
        std::thread stopper([&] {
            while (reports == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop = true;
        });
        const auto start = std::chrono::steady_clock::now();
        const FillResult r = fill(p, o);
        stopper.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 300.0); // a round ends soon after Stop, never at the time limit
        EXPECT_TRUE(r.finished);
        EXPECT_GE(reports, 2); // the first layout and the final one
        expectValid(p, r);
        EXPECT_GT(r.placedPieces, 0);
    }
}

TEST(Fill, StripIsValidAndShorterThanTheFirstLayout) {
    const NestProblem p = interlockingStrip();
    double first = 0;
    FillOptions o = quick(2);
    o.maxRounds = 3;
    o.progress = [&](const FillProgress& pr) {
        if (first == 0)
            first = pr.length;
    };
    const FillResult r = fill(p, o);
    expectValid(p, r);
    EXPECT_EQ(r.placedPieces, 16);
    EXPECT_LE(r.length, first);
    EXPECT_NEAR(r.freeArea, r.length * 100, 1e-9);
    // The first layout holds 64 %; three rounds of the overlap search bring
    // the turned pieces together to 85 %.
    EXPECT_GT(r.placedArea / r.freeArea, 0.8);
}

TEST(Fill, HideFromTheSharedTestData) {
    namespace fs = std::filesystem;
    fs::path path = fs::path(PLAQUET_SOURCE_DIR) / "../shared/testdata/nesting/hide_120.json";
    if (!fs::exists(path)) // a worktree one folder deeper
        path = fs::path(PLAQUET_SOURCE_DIR) / "../../shared/testdata/nesting/hide_120.json";
    if (!fs::exists(path))
        GTEST_SKIP() << "no shared test data at " << path;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto p = readInstance(text.str());
    ASSERT_TRUE(p);
    const FillResult r = fill(*p, quick(2));
    expectValid(*p, r);
    EXPECT_GT(r.placedArea / r.freeArea, 0.62); // the first layout alone reaches 65 %
}

} // namespace
