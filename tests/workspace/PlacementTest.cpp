// Manual placement: the click rule, the slides and their spacing, the
// travel limit, containment, the foot rules, removal and clearing.
#include "LayoutFixture.h"

#include <gtest/gtest.h>

namespace plaquet::test {
namespace {

TEST(Placement, ClicksAndFirstPieces) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>>
            existing; // centres of 100 x 50 pieces already placed
        double fromX, fromY, toX, toY;
        bool placed;
        double centreX, centreY; // where the new piece's box centre lands
    } cases[] = {
        {"first piece by click", {}, 300, 300, 300, 300, true, 300, 300},
        {"first piece by drag goes where dropped", {}, 100, 300, 300, 300, true, 300, 300},
        {"click on a free spot", {{300, 300}}, 600, 300, 600, 300, true, 600, 300},
        {"click on an occupied spot", {{300, 300}}, 320, 310, 320, 310, false, 0, 0},
        {"press and release 6 px apart is a click",
         {{300, 300}},
         600,
         300,
         603,
         303,
         true,
         600,
         300},
        {"click touching a neighbour edge to edge", {{300, 300}}, 400, 300, 400, 300, false, 0, 0},
    };
    for (const Case& c : cases) {
        LayoutFixture f({{{rect(100, 50)}}});
        for (auto [x, y] : c.existing)
            ASSERT_TRUE(f.drop(x, y, 0)) << c.name;
        EXPECT_EQ(f.drag(c.fromX, c.fromY, c.toX, c.toY, 0), c.placed) << c.name;
        if (c.placed) {
            const PlacementRecord& r = f.record(f.project.placed.size() - 1);
            EXPECT_DOUBLE_EQ((r.minX() + r.maxX()) / 2, c.centreX) << c.name;
            EXPECT_DOUBLE_EQ((r.minY() + r.maxY()) / 2, c.centreY) << c.name;
        }
        expectNoOverlap(f.project);
    }
}

TEST(Placement, DropInsideALargePieceFarFromItsOutlineIsRefused) {
    // A frame whose inside is still the piece: containment counts as overlap.
    LayoutFixture f({{{rect(400, 300)}}, {{rect(20, 20)}}});
    ASSERT_TRUE(f.drop(300, 300, 0));
    EXPECT_FALSE(f.drop(300, 300, 1));
    EXPECT_FALSE(f.drag(250, 300, 300, 300, 1));
    EXPECT_EQ(f.project.placed.size(), 1u);
}

TEST(Placement, SlideStopsAtTheSpacing) {
    // A neighbour at x 200..300; the new 100 mm piece is dragged toward it
    // from free space and stops one spacing short, whatever the setting says
    // within the clamp.
    struct Case {
        double layoutDis, expectedGap;
    } cases[] = {{2.0, 2.0}, {0.0, 0.1}, {25.0, 10.0}, {5.5, 5.5}};
    for (const Case& c : cases) {
        LayoutOptions o;
        o.layoutDis = c.layoutDis;
        LayoutFixture f({{{rect(100, 50)}}}, o);
        ASSERT_TRUE(f.drop(250, 300, 0));
        ASSERT_TRUE(f.drag(-100, 300, 20, 300, 0)) << c.layoutDis;
        EXPECT_NEAR(gapX(f.record(0), f.record(1)), c.expectedGap, 0.12) << c.layoutDis;
        EXPECT_DOUBLE_EQ(f.record(1).minY(), 275) << "the slide keeps the drag's line";
        expectNoOverlap(f.project);
    }
}

TEST(Placement, DiagonalSlideKeepsTheDragDirection) {
    LayoutFixture f({{{rect(100, 50)}}});
    ASSERT_TRUE(f.drop(400, 300, 0));
    // Released below-left of the neighbour, dragged up and right toward it.
    ASSERT_TRUE(f.drag(100, 380, 200, 330, 0));
    const PlacementRecord& r = f.record(1);
    const double cx = (r.minX() + r.maxX()) / 2, cy = (r.minY() + r.maxY()) / 2;
    EXPECT_NEAR((cy - 330) / (cx - 200), -0.5, 1e-6) << "moved along the drag line";
    EXPECT_GT(cx, 200);
    expectNoOverlap(f.project);
}

TEST(Placement, DragIntoEmptySpaceBeyondTheTravelLimitIsRefused) {
    // Travel limit: 0.4 x 900 = 360 mm. Nothing lies ahead of the drag.
    LayoutFixture f({{{rect(100, 50)}}});
    ASSERT_TRUE(f.drop(600, 100, 0));
    EXPECT_FALSE(f.drag(100, 500, 200, 500, 0));
    // The same drag with a neighbour 300 mm ahead is accepted.
    ASSERT_TRUE(f.drop(560, 500, 0));
    EXPECT_TRUE(f.drag(100, 500, 200, 500, 0));
    expectNoOverlap(f.project);
}

TEST(Placement, DropOntoAPieceIsPushedBackTowardTheStart) {
    LayoutOptions o;
    o.layoutDis = 3;
    LayoutFixture f({{{rect(100, 50)}}}, o);
    ASSERT_TRUE(f.drop(300, 300, 0)); // x 250..350
    // From free space on the left, released over the neighbour.
    ASSERT_TRUE(f.drag(50, 300, 280, 300, 0));
    // Free at its right edge 250, then 2.9 mm further back.
    EXPECT_NEAR(f.record(1).maxX(), 250 - 2.9, 0.12);
    expectNoOverlap(f.project);

    // Pressed over one piece and released over another: pushed back out of
    // the second only as far as its own size allows.
    ASSERT_TRUE(f.drop(300, 500, 0)); // x 250..350, y 475..525
    ASSERT_TRUE(f.drop(450, 500, 0)); // x 400..500
    const size_t before = f.project.placed.size();
    f.drag(300, 500, 460, 500, 0);
    expectNoOverlap(f.project);
    EXPECT_LE(f.project.placed.size(), before + 1);
}

TEST(Placement, FootAlternatesWithAutoLeftRightAndMovesOn) {
    LayoutOptions o;
    o.autoLeftRight = true;
    // An L shape, so that a mirror shows in the geometry.
    const Poly ell = {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 80}, {0, 80}};
    LayoutFixture f({{{ell}, 2, 2, 1}, {{rect(30, 30)}}}, o);
    f.ws.takePiece(0, 0);
    std::vector<int> feet;
    auto hoverCornerAtLeft = [&] {
        // The vertical bar of the L is at the left unless mirrored.
        const auto& s = f.ws.hoverWorking()->layers[0].contours[0].segments;
        return s[4].x0() < 30;
    };
    std::vector<bool> unmirrored;
    for (int i = 0; i < 4; ++i) {
        unmirrored.push_back(hoverCornerAtLeft());
        ASSERT_TRUE(f.drop(100 + 150 * i, 200)) << i;
        feet.push_back(f.record(i).foot());
    }
    EXPECT_EQ(feet, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(unmirrored, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(f.count(0).leftCompleted(), 2);
    EXPECT_EQ(f.count(0).rightCompleted(), 2);
    EXPECT_EQ(f.ws.currentPiece(), 1) << "the next piece with quantity left is current";
    expectNoOverlap(f.project);
}

TEST(Placement, ClickOnAPieceWithOnlyTheRightFootLeftSwitchesFirst) {
    LayoutFixture f({{{rect(40, 20)}, 2, 2, 1}});
    f.count(0).setLeftCompleted(2);
    ASSERT_TRUE(f.drop(100, 100, 0));
    EXPECT_EQ(f.record(0).foot(), 2);
    EXPECT_EQ(f.count(0).rightCompleted(), 1);
    EXPECT_EQ(f.count(0).leftCompleted(), 2);
}

TEST(Placement, RemovalAndExportedPieces) {
    struct Case {
        const char* name;
        bool flagExport, exported;
        int leftCompletedAfter;
    } cases[] = {
        {"plain piece", false, false, 1},
        {"exported piece, flag off", false, true, 1},
        {"exported piece, flag on", true, true, 2},
        {"plain piece, flag on", true, false, 1},
    };
    for (const Case& c : cases) {
        LayoutOptions o;
        o.flagExport = c.flagExport;
        LayoutFixture f({{{rect(50, 50)}}}, o);
        ASSERT_TRUE(f.drop(100, 100, 0));
        ASSERT_TRUE(f.drop(300, 100, 0));
        if (c.exported)
            f.project.placed[1].full.layers[0].setExportedMark(9);
        f.ws.rightDoubleClick({0, 0}); // leave Placing without a current piece
        f.rightClick(600, 600);        // nothing there
        EXPECT_EQ(f.project.placed.size(), 2u) << c.name;
        f.rightClick(325, 125); // the box edge counts
        EXPECT_EQ(f.project.placed.size(), 1u) << c.name;
        EXPECT_EQ(f.count(0).leftCompleted(), c.leftCompletedAfter) << c.name;
        EXPECT_EQ(f.ws.removalHistorySize(), 1u) << c.name;
    }
}

TEST(Placement, RightDoubleClickClearsOnlyAfterTheQuestion) {
    LayoutOptions o;
    o.flagExport = true;
    LayoutFixture f({{{rect(50, 50)}}}, o);
    ASSERT_TRUE(f.drop(100, 100, 0));
    ASSERT_TRUE(f.drop(300, 100, 0));
    ASSERT_TRUE(f.drop(500, 100, 0));
    f.project.placed[2].full.layers[0].setExportedMark(9);
    f.ws.rightDoubleClick({0, 0}); // drops the current piece
    f.ws.takeRequests();

    f.rightClick(100, 100); // a removal at time 1000
    f.ws.rightDoubleClick({700, 700});
    EXPECT_FALSE(f.ws.takeRequests().askClearLayout) << "same second as the removal";

    f.now = 1001;
    f.ws.rightDoubleClick({300, 100}); // on a piece: asked, but nothing cleared
    EXPECT_TRUE(f.ws.takeRequests().askClearLayout);
    f.ws.answerClearLayout(true);
    EXPECT_EQ(f.project.placed.size(), 2u);

    f.ws.rightDoubleClick({700, 700});
    f.ws.answerClearLayout(false);
    EXPECT_EQ(f.project.placed.size(), 2u);
    f.ws.rightDoubleClick({700, 700});
    f.ws.answerClearLayout(true);
    EXPECT_TRUE(f.project.placed.empty());
    EXPECT_EQ(f.count(0).leftCompleted(), 1) << "3 placed, 1 removed, 1 cleared, exported kept";
    EXPECT_EQ(f.ws.removalHistorySize(), 0u);
}

TEST(Placement, MiddleClickTurnsOrTakesUpTheLastPiece) {
    LayoutFixture f({{{rect(100, 40)}}});
    f.ws.takePiece(0, 0);
    f.ws.mouseMove({300, 300});
    f.ws.middleDown({300, 300});
    f.ws.middleUp({300, 300});
    PieceNode h = *f.ws.hoverWorking();
    Bounds b = pieceBounds(h);
    EXPECT_NEAR(b.maxX - b.minX, 40, 1e-4) << "turned a quarter";
    EXPECT_NEAR(b.minX, 0, 1e-9);
    f.ws.middleDown({300, 300});
    f.ws.middleUp({310, 300}); // a drag does nothing
    h = *f.ws.hoverWorking();
    b = pieceBounds(h);
    EXPECT_NEAR(b.maxX - b.minX, 40, 1e-4);

    f.ws.rightDoubleClick({300, 300}); // no current piece
    ASSERT_FALSE(f.ws.hasCurrentPiece());
    f.ws.middleDown({300, 300});
    f.ws.middleUp({300, 300});
    EXPECT_TRUE(f.ws.hasCurrentPiece());
    EXPECT_EQ(f.ws.canvasMode(), CanvasMode::Placing);
}

TEST(Placement, RandomDropsNeverOverlap) {
    // Concave pieces (a U and a notched bar) dropped and dragged at random:
    // whatever the engine accepts must be apart.
    const Poly u = {{0, 0}, {90, 0}, {90, 70}, {60, 70}, {60, 25}, {30, 25}, {30, 70}, {0, 70}};
    const Poly bar = {{0, 0}, {25, 0}, {25, 40}, {15, 30}, {10, 60}, {0, 60}};
    LayoutOptions o;
    o.layoutDis = 1.5;
    LayoutFixture f({{{u}, 1000, 1000}, {{bar}, 1000, 1000}}, o);
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % n);
    };
    int accepted = 0;
    for (int i = 0; i < 150; ++i) {
        f.ws.takePiece(0, next(2));
        if (next(3) == 0)
            f.ws.rotate(next(4) * 1.5707963);
        const double x = 100 + next(600), y = 100 + next(400);
        accepted += next(2) ? f.drop(x, y) : f.drag(x - 80 + next(160), y - 80 + next(160), x, y);
    }
    EXPECT_GT(accepted, 20);
    expectNoOverlap(f.project);
}

} // namespace
} // namespace plaquet::test
