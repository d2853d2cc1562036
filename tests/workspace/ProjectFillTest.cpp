// Filling the rest of a project: the nesting problem read from the project
// (hide, zones, the piece placed by hand, quantities left per foot, the
// right foot mirrored), the accepted fill counted as hand placements are and
// kept clear by the gap, one undo taking it back exactly, and Accept leaving
// out what no longer fits.
#include "LayoutFixture.h"

#include "io/core/ProjectFile.h"
#include "nesting/core/NestGeometry.h"
#include "workspace/core/PieceGeometry.h"
#include "workspace/core/ProjectFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace plaquet::test {
namespace {

using nesting::Ring;

RingMm square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// An L: its mirror image is another shape, so a wrong foot shows.
const Poly kEll = {{0, 0}, {60, 0}, {60, 15}, {20, 15}, {20, 40}, {0, 40}};

// A 400 x 300 hide with a defect and a grade C zone; the L (planned 3 per
// foot, 1 of each completed, lowest grade B) placed once by hand for the left
// foot, so 1 left and 2 right remain; a hidden square that is never filled.
struct FillFixture : LayoutFixture {
    FillFixture() : LayoutFixture({{{kEll}, 3, 3, 1}, {{rect(30, 30)}, 5, 5, 1}}) {
        project.leather.hide.outline = square(0, 0, 400, 300);
        project.leather.zones = {{ZoneKind::Defect, square(200, 100, 260, 160)},
                                 {ZoneKind::GradeC, square(300, 200, 400, 300)}};
        project.leather.setGrade(0, 0, AcceptedGrade::AOrB);
        ws.leatherChanged();
        count(0).setLeftCompleted(1);
        count(0).setRightCompleted(1);
        count(1).setHidden(1);
        EXPECT_TRUE(drop(60, 60, 0));
        ws.dropCurrentPiece(); // the right button removes pieces again
    }
    ProjectFill problem() const {
        ProjectFillSettings s;
        s.gapMm = 2;
        return ProjectFill(project, s);
    }
    std::vector<PlacedPiece> proposal(const ProjectFill& fill) const {
        nesting::FillOptions o;
        o.threads = 1;
        o.maxRounds = 1;
        o.seconds = 2;
        return fill.placed(nesting::fill(fill.problem(), o).placements);
    }
};

std::vector<PointMm> pointsFromOrigin(const PieceNode& piece) {
    const Bounds b = boundsOf(piece);
    std::vector<PointMm> pts;
    for (const auto& l : piece.layers)
        for (const auto& c : l.contours)
            for (const auto& s : c.segments)
                pts.push_back({s.x0() - b.minX, s.y0() - b.minY});
    return pts;
}

bool samePoints(const std::vector<PointMm>& a, const std::vector<PointMm>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].x - b[i].x) + std::fabs(a[i].y - b[i].y) > 1e-6)
            return false;
    return true;
}

Ring ringOf(const RingMm& r) {
    Ring out;
    for (const PointMm& p : r)
        out.push_back({p.x, p.y});
    return out;
}

TEST(ProjectFill, ReadsTheProblemFromTheProject) {
    FillFixture f;
    const ProjectFill fill = f.problem();
    const nesting::NestProblem& p = fill.problem();
    EXPECT_EQ(p.region.size(), 4u) << "the hide is the region";
    ASSERT_EQ(p.obstacles.size(), 2u) << "the defect and the piece placed by hand";
    EXPECT_NEAR(std::fabs(nesting::signedArea(p.obstacles[1])), 60 * 15 + 20 * 25, 1e-6);
    ASSERT_EQ(p.zones.size(), 1u);
    EXPECT_EQ(p.zones[0].quality, 1) << "grade C";
    ASSERT_EQ(p.types.size(), 1u) << "the hidden piece is left out";
    const nesting::PieceType& t = p.types[0];
    EXPECT_EQ(t.quantity[nesting::kLeft], 1);
    EXPECT_EQ(t.quantity[nesting::kRight], 2);
    EXPECT_EQ(t.minQuality, 2) << "down to grade B";
    EXPECT_EQ(t.rotations, (std::vector<double>{0, 180}));
    EXPECT_DOUBLE_EQ(p.gap, 2);
    // The right foot is the left one mirrored in its box.
    for (const nesting::Pt& q : t.outline[0]) {
        const bool found = std::any_of(t.outline[1].begin(), t.outline[1].end(), [&](auto r) {
            return std::fabs(r.x - (60 - q.x)) + std::fabs(r.y - q.y) < 1e-9;
        });
        EXPECT_TRUE(found) << q.x << ", " << q.y;
    }

    // A drawing's own turns stand before the default.
    ProjectFillSettings own;
    own.drawingTurns = {{0, 90}};
    EXPECT_EQ(ProjectFill(f.project, own).problem().types[0].rotations,
              (std::vector<double>{0, 90}));

    // A piece lying wholly off the hide is no obstacle.
    PieceNode away = f.project.drawings[0].pieces[1];
    translatePiece(away, 600, 100);
    f.project.placed.add(PlacedPiece::make(away, 0, 1, 1));
    EXPECT_EQ(f.problem().problem().obstacles.size(), 2u);

    // Without a hide the working area is the region; the layout off means
    // the left-foot counts only.
    f.project.leather = {};
    f.count(0).setFootMode(0);
    const ProjectFill sheet(f.project, {});
    EXPECT_NEAR(nesting::signedArea(sheet.problem().region), 1200.0 * 900.0, 1e-6);
    ASSERT_EQ(sheet.problem().types.size(), 1u);
    EXPECT_EQ(sheet.problem().types[0].quantity[nesting::kRight], 0);
    EXPECT_EQ(sheet.problem().types[0].quantity[nesting::kLeft], 1);

    // A fill read before a piece was deleted names other pieces now.
    EXPECT_TRUE(fill.matches(f.project));
    f.project.drawings[0].pieces.erase(f.project.drawings[0].pieces.begin());
    EXPECT_FALSE(fill.matches(f.project));
}

TEST(ProjectFill, TurnsAsTyped) {
    const struct {
        const char* text;
        std::vector<double> turns;
        const char* shown;
    } cases[] = {
        {"0,180", {0, 180}, "0,180"},
        {" 90 / 0 ;270", {90, 0, 270}, "90,0,270"},
        {"0,0,180", {0, 180}, "0,180"},
        {"22.5", {22.5}, "22.5"},
        {"360,-90,abc", {}, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseTurns(c.text), c.turns) << c.text;
        EXPECT_EQ(formatTurns(parseTurns(c.text)), c.shown) << c.text;
    }
}

TEST(ProjectFill, AcceptedFillKeepsQuantitiesFeetAndTheGap) {
    FillFixture f;
    const ProjectFill fill = f.problem();
    ASSERT_EQ(f.ws.acceptFill(f.proposal(fill)), 3u);
    EXPECT_EQ(f.count(0).leftCompleted(), 3);
    EXPECT_EQ(f.count(0).rightCompleted(), 3);
    ASSERT_EQ(f.project.placed.size(), 4u);

    // Each piece is the piece in hand of its foot, as placed by hand
    // (upright or turned half round).
    std::vector<PointMm> hand[2];
    for (int foot : {1, 2}) {
        f.count(0).setFootMode(foot);
        f.ws.takePiece(0, 0);
        hand[foot - 1] = pointsFromOrigin(*f.ws.hoverFull());
    }
    int feet[3] = {0, 0, 0};
    for (size_t i = 1; i < f.project.placed.size(); ++i) {
        const PlacedPiece& p = f.project.placed[i];
        const int foot = p.record.foot();
        ASSERT_TRUE(foot == 1 || foot == 2);
        ++feet[foot];
        PieceNode turned = p.full;
        const Bounds b = boundsOf(turned);
        rotatePiece(turned, 3.14159265358979323846, (b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
        EXPECT_TRUE(samePoints(pointsFromOrigin(p.full), hand[foot - 1]) ||
                    samePoints(pointsFromOrigin(turned), hand[foot - 1]))
            << "piece " << i << " is not the foot it was counted for";
    }
    EXPECT_EQ(feet[1], 1);
    EXPECT_EQ(feet[2], 2);

    // At least the gap from one another, the hand-placed piece, the defect,
    // the grade C zone (the piece wants B) and the hide's edge.
    const Ring hide = ringOf(f.project.leather.hide.outline);
    for (size_t i = 0; i < f.project.placed.size(); ++i) {
        const Ring a = ProjectFill::outerRing(f.project.placed[i].working);
        for (size_t j = i + 1; j < f.project.placed.size(); ++j)
            EXPECT_GE(nesting::ringDistance(a, ProjectFill::outerRing(f.project.placed[j].working)),
                      1.99)
                << i << " and " << j;
        if (i == 0)
            continue;
        for (const Zone& z : f.project.leather.zones)
            EXPECT_GE(nesting::ringDistance(a, ringOf(z.outline)), 1.99) << i;
        for (const nesting::Pt& q : a) {
            EXPECT_TRUE(nesting::pointInRing(hide, q));
            EXPECT_GE(nesting::distanceToBoundary(hide, q), 1.99);
        }
    }
    expectNoOverlap(f.project);
}

TEST(ProjectFill, OneUndoTakesTheFillBackExactly) {
    for (bool removeOneFirst : {false, true}) {
        FillFixture f;
        const Project before = f.project;
        const std::string bytes = encodeProjectFile(f.project, false);
        const ProjectFill fill = f.problem();
        ASSERT_GT(f.ws.acceptFill(f.proposal(fill)), 0u);
        EXPECT_EQ(f.ws.removalHistorySize(), 1u) << "one step for the whole fill";
        if (removeOneFirst) {
            // A filled piece taken off by hand and brought back first: the
            // click goes where no other piece's box reaches.
            const PlacementRecord r = f.project.placed[2].record;
            std::optional<PointMm> spot;
            for (double x = std::ceil(r.minX()); x <= r.maxX() && !spot; x += 1)
                for (double y = std::ceil(r.minY()); y <= r.maxY() && !spot; y += 1) {
                    bool alone = true;
                    for (size_t i = 0; i < f.project.placed.size(); ++i) {
                        const PlacementRecord& o = f.project.placed[i].record;
                        alone = alone && (i == 2 || x < o.minX() - 1 || x > o.maxX() + 1 ||
                                          y < o.minY() - 1 || y > o.maxY() + 1);
                    }
                    if (alone)
                        spot = PointMm{x, y};
                }
            ASSERT_TRUE(spot) << "the filled pieces' boxes cover one another";
            f.now += 5;
            f.rightClick(spot->x, spot->y);
            ASSERT_EQ(f.project.placed.size(), 3u);
            f.ws.keyDown(WorkspaceKey::Control);
            f.ws.keyDown(WorkspaceKey::Z);
            f.ws.keyUp(WorkspaceKey::Control);
            ASSERT_EQ(f.project.placed.size(), 4u);
        }
        f.ws.keyDown(WorkspaceKey::Control);
        f.ws.keyDown(WorkspaceKey::Z);
        f.ws.keyUp(WorkspaceKey::Control);
        EXPECT_EQ(encodeProjectFile(f.project, false), bytes) << removeOneFirst;
        EXPECT_TRUE(f.project == before) << removeOneFirst;
    }
}

TEST(ProjectFill, AcceptLeavesOutWhatNoLongerFits) {
    FillFixture f;
    const ProjectFill fill = f.problem();
    const std::vector<PlacedPiece> proposal = f.proposal(fill);
    ASSERT_EQ(proposal.size(), 3u);
    // While the fill ran, the right foot was finished by hand and a piece
    // dropped where the left-foot proposal lies.
    f.count(0).setRightCompleted(3);
    const PlacedPiece* left = nullptr;
    for (const PlacedPiece& p : proposal)
        if (p.record.foot() != PlacementRecord::kFootRight)
            left = &p;
    ASSERT_NE(left, nullptr);
    f.count(1).setHidden(0);
    const PlacementRecord& r = left->record;
    ASSERT_TRUE(f.drop((r.minX() + r.maxX()) / 2, (r.minY() + r.maxY()) / 2, 1));
    const Project before = f.project;
    EXPECT_EQ(f.ws.acceptFill(proposal), 0u);
    EXPECT_TRUE(f.project == before);
    EXPECT_TRUE(f.ws.fillPreview().empty());
}

} // namespace
} // namespace plaquet::test
