// Placement on a hide: its outside, holes, defects and the grade zones a
// piece does not accept are obstacles for the click rule, both slides, group
// moves and copies.
#include "LayoutFixture.h"

#include <gtest/gtest.h>

namespace plaquet::test {
namespace {

RingMm square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A 1000 x 800 hide with a hole, a defect, a grade C and a grade B zone;
// three 40 mm squares accepting any grade, down to B, and A only.
struct HideFixture : LayoutFixture {
    HideFixture() : LayoutFixture({{{rect(40, 40)}}, {{rect(40, 40)}}, {{rect(40, 40)}}}) {
        project.leather.hide.outline = square(0, 0, 1000, 800);
        project.leather.hide.holes = {square(400, 400, 450, 450)};
        project.leather.zones = {{ZoneKind::Defect, square(600, 200, 650, 250)},
                                 {ZoneKind::GradeC, square(100, 500, 300, 700)},
                                 {ZoneKind::GradeB, square(700, 500, 900, 700)}};
        project.leather.setGrade(0, 1, AcceptedGrade::AOrB);
        project.leather.setGrade(0, 2, AcceptedGrade::AOnly);
        ws.leatherChanged();
    }
};

TEST(HidePlacement, ClickIsRefusedOnEveryObstacle) {
    struct Case {
        const char* name;
        double x, y;
        int piece;
        bool placed;
    } cases[] = {
        {"free hide", 200, 200, 0, true},
        {"over a hole", 425, 425, 0, false},
        {"touching a hole's edge", 470, 425, 0, false},
        {"over a defect", 625, 225, 0, false},
        {"outside the hide", 1100, 300, 0, false},
        {"across the hide's edge", 990, 300, 0, false},
        {"grade C, piece accepts any", 200, 600, 0, true},
        {"grade C, piece accepts down to B", 200, 600, 1, false},
        {"grade B, piece accepts down to B", 800, 600, 1, true},
        {"grade B, piece accepts A only", 800, 600, 2, false},
        {"ungraded hide counts as A", 200, 200, 2, true},
    };
    for (const Case& c : cases) {
        HideFixture f;
        EXPECT_EQ(f.drop(c.x, c.y, c.piece), c.placed) << c.name;
    }
}

TEST(HidePlacement, SlidesStopAtZoneAndHideEdges) {
    // With the default spacing a slide ends 0.1 mm clear, as against a
    // placed neighbour; the drag's line is kept.
    struct Case {
        const char* name;
        int piece;
        double fromX, fromY, toX, toY;
        double minX, minY; // the box's corner where it ends
    } cases[] = {
        {"dragged into a defect slides back out", 0, 500, 225, 610, 225, 600 - 0.1 - 40, 205},
        {"dragged past a defect stops at it", 0, 450, 225, 560, 225, 600 - 0.1 - 40, 205},
        {"dragged over the hide's edge comes back in", 0, 150, 700, 150, 790, 130, 800 - 0.1 - 40},
        {"a B piece dragged into grade C stops at it", 1, 360, 600, 280, 600, 300 + 0.1, 580},
    };
    for (const Case& c : cases) {
        HideFixture f;
        ASSERT_TRUE(f.drag(c.fromX, c.fromY, c.toX, c.toY, c.piece)) << c.name;
        const PlacementRecord r = f.record(0);
        EXPECT_NEAR(r.minX(), c.minX, 0.02) << c.name;
        EXPECT_NEAR(r.minY(), c.minY, 0.02) << c.name;
        // Clear of the hide's obstacles on its own.
        const PieceNode placed = f.project.placed[0].working;
        f.project.placed.clear();
        f.ws.layoutReplaced();
        EXPECT_FALSE(f.ws.overlapsLayout(placed, 0, 0, f.project.leather.grade(0, c.piece))) << c.name;
    }
}

TEST(HidePlacement, GroupMovesAndCopiesRespectTheHide) {
    HideFixture f;
    ASSERT_TRUE(f.drop(200, 200, 0));
    ASSERT_TRUE(f.drop(260, 200, 1));
    f.ws.dropCurrentPiece();
    f.band(150, 150, 310, 250);
    ASSERT_EQ(f.ws.selection().size(), 2u);
    // Copies dropped over the hole are refused and keep following the mouse.
    f.ws.mouseMove({230, 200});
    f.ws.command(CanvasCommand::Copy);
    ASSERT_EQ(f.ws.canvasMode(), CanvasMode::MovingGroup);
    f.drop(425, 425);
    EXPECT_EQ(f.project.placed.size(), 2u);
    // Over the C zone: piece 1 of the group accepts only down to B.
    f.drop(200, 600);
    EXPECT_EQ(f.project.placed.size(), 2u);
    // Over the B zone both accept it.
    f.drop(800, 600);
    EXPECT_EQ(f.project.placed.size(), 4u);

    // The originals moved out of the hide are refused and stay put.
    const auto before = f.project.placed;
    f.ws.dropCurrentPiece();
    f.band(150, 150, 310, 250);
    f.ws.mouseMove({230, 200});
    f.ws.command(CanvasCommand::Replace);
    f.drop(1200, 200);
    EXPECT_EQ(f.ws.canvasMode(), CanvasMode::MovingGroup);
    f.ws.rightDoubleClick({1200, 200});
    EXPECT_TRUE(f.project.placed == before);
}

TEST(HidePlacement, ChangedZonesTakeEffectAfterLeatherChanged) {
    HideFixture f;
    f.project.leather.zones.push_back({ZoneKind::Defect, square(180, 180, 220, 220)});
    f.ws.leatherChanged();
    EXPECT_FALSE(f.drop(200, 200, 0));
    f.project.leather = {};
    f.ws.leatherChanged();
    EXPECT_TRUE(f.drop(2000, 2000, 0)) << "no hide: the table is free";
}

} // namespace
} // namespace plaquet::test
