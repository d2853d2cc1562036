// Rubber-band selection, single and group fills, re-place, copy, delete
// and undo of removals.
#include "LayoutFixture.h"

#include <gtest/gtest.h>

namespace plaquet::test {
namespace {

// Places 50 x 50 squares of piece 0 centred on the given points and leaves
// no piece current.
void placeSquares(LayoutFixture& f, std::vector<std::pair<double, double>> centres, int piece = 0) {
    // Every drop must succeed. A right double click far off the table ends the current piece, and
    // takeRequests discards the requests gathered so far, so later checks see only new ones.
    for (auto [x, y] : centres)
        ASSERT_TRUE(f.drop(x, y, piece));
    f.ws.rightDoubleClick({-500, -500});
    f.ws.takeRequests();
    ASSERT_FALSE(f.ws.hasCurrentPiece());
}

TEST(RubberBand, SelectsByBoxOrOutline) {
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        std::vector<size_t> selected;
    } cases[] = {
        {"around both small pieces", 50, 50, 320, 160, {0, 1}},
        {"the same, drawn right to left", 320, 160, 50, 50, {0, 1}},
        {"the same, drawn bottom to top", 50, 160, 320, 50, {0, 1}},
        {"across the outline of one", 140, 60, 180, 90, {0}},
        {"inside the large piece, far from its outline", 500, 350, 560, 410, {}},
        {"touching the large piece's outline from inside", 402, 300, 460, 360, {2}},
        {"zero size on an outline", 150, 100, 150, 100, {0}},
        {"zero size 2 mm off an outline", 152, 100, 152, 100, {0}},
        {"zero size inside a piece, far from its outline", 500, 400, 500, 400, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh layout. The squares cover x 100..150 and 250..300 at y 75..125,
        // and the large piece covers 400..800 by 300..600. The selection holds indices into the
        // placed list.
        LayoutFixture f({{{rect(50, 50)}}, {{rect(400, 300)}}});
        placeSquares(f, {{125, 100}, {275, 100}});
        placeSquares(f, {{600, 450}}, 1); // x 400..800, y 300..600
        f.band(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(f.ws.selection(), c.selected) << c.name;
    }
}

TEST(Fill, SingleFillAddsCopiesAtTheSpacing) {
    struct Case {
        const char* name;
        double releaseX;
        int leftPlanned;
        size_t copies;
        int overlay;
    } cases[] = {
        {"three widths", 300, 10, 3, 0},
        {"short of one width: a new selection", 190, 10, 0, 0},
        {"three widths and a bit: one more", 310, 10, 4, 0},
        {"quantity leaves two", 300, 3, 2, 0},
        {"foot already done", 300, 1, 0, 100016},
    };
    for (const Case& c : cases) {
        LayoutOptions o;
        o.layoutDis = 2;
        LayoutFixture f({{{rect(50, 50)}, c.leftPlanned}}, o);
        placeSquares(f, {{125, 100}}); // x 100..150, one completed
        f.band(90, 90, 160, 110);
        ASSERT_EQ(f.ws.selection().size(), 1u) << c.name;
        f.ws.takeRequests();
        f.band(125, 100, c.releaseX, 105);
        EXPECT_EQ(f.project.placed.size(), 1 + c.copies) << c.name;
        EXPECT_EQ(f.ws.takeRequests().overlayTextId, c.overlay) << c.name;
        for (size_t k = 1; k <= c.copies; ++k)
            EXPECT_NEAR(gapX(f.record(k - 1), f.record(k)), 2.0, 0.12) << c.name << " copy " << k;
        // Each copy adds one to the completed count, on top of the original.
        EXPECT_EQ(f.count(0).leftCompleted(), 1 + int(c.copies)) << c.name;
        expectNoOverlap(f.project);
    }
}

TEST(Fill, CopiesOverAPlacedPieceAreLeftOut) {
    LayoutOptions o;
    o.layoutDis = 2; // pitch 52: copy 2 would cover 204..254
    LayoutFixture f({{{rect(50, 50)}}}, o);
    placeSquares(f, {{125, 100}, {230, 100}}); // second at 205..255: where copy 2 would go
    f.band(90, 90, 160, 110);
    f.band(125, 100, 300, 105);
    // Copies 1 (152..202) and 3 (256..306) are kept, and copy 2 is dropped where it meets the
    // second square.
    EXPECT_EQ(f.project.placed.size(), 4u) << "copies 1 and 3 only";
    expectNoOverlap(f.project);
}

TEST(Fill, APieceWithoutClosedOutlineFailsInsteadOfSlidingForever) {
    // Open lines never count in the overlap test, so the first copy never
    // touches its source; the travel limit ends the slide and the fill.
    LayoutFixture f({{{rect(50, 50)}}});
    // The last segment is removed so the only contour is no longer closed. workingPieces is
    // recopied from pieces so placement uses the changed outline.
    f.project.drawings[0].pieces[0].layers[0].contours[0].segments.pop_back();
    f.project.drawings[0].workingPieces = f.project.drawings[0].pieces;
    placeSquares(f, {{125, 100}});
    f.band(90, 90, 160, 110);
    ASSERT_EQ(f.ws.selection().size(), 1u);
    f.ws.takeRequests();
    f.band(125, 100, 300, 105);
    // Nothing is added, and the fill ends with the same message id as a spent quantity.
    EXPECT_EQ(f.project.placed.size(), 1u);
    EXPECT_EQ(f.ws.takeRequests().overlayTextId, 100016);
}

TEST(Fill, GroupFillIsCutShortByTheScarcestKind) {
    LayoutFixture f({{{rect(50, 50)}, 10}, {{rect(50, 50)}, 3}});
    placeSquares(f, {{125, 100}});
    placeSquares(f, {{125, 160}}, 1); // two kinds stacked: x 100..150, y 75..185
    f.band(90, 60, 160, 200);
    ASSERT_EQ(f.ws.selection().size(), 2u);
    f.ws.takeRequests();
    // Piece 1 has 3 planned and one placed, so only 2 group copies fit the quantity. That gives 2
    // originals + 2 × 2 = 6 placed, and each kind completed at 3.
    f.band(125, 130, 130, 600); // downward: room for 3 group copies, piece 1 allows 2
    EXPECT_EQ(f.ws.takeRequests().overlayTextId, 100016);
    EXPECT_EQ(f.project.placed.size(), 6u);
    EXPECT_EQ(f.count(0).leftCompleted(), 3);
    EXPECT_EQ(f.count(1).leftCompleted(), 3);
    expectNoOverlap(f.project);
}

TEST(GroupCommands, CopyChecksQuantitiesThenFollowsTheMouse) {
    LayoutFixture f({{{rect(50, 50)}, 3}});
    placeSquares(f, {{125, 100}, {200, 100}});
    f.band(90, 60, 240, 140);
    ASSERT_EQ(f.ws.selection().size(), 2u);
    f.ws.command(CanvasCommand::Copy);
    // Three planned and two placed leave one, but two are to be copied, so the copy is refused
    // with a message and the mode stays Idle.
    EXPECT_EQ(f.ws.takeRequests().messageBoxTextId, 100016) << "one left, two to copy";
    EXPECT_EQ(f.ws.canvasMode(), CanvasMode::Idle);

    f.count(0).setLeftPlanned(10);
    // The mouse position before the command is the point the copied group is carried from.
    f.ws.mouseMove({400, 400});
    f.ws.command(CanvasCommand::Copy);
    ASSERT_EQ(f.ws.canvasMode(), CanvasMode::MovingGroup);
    // Copy is move kind 1, and Replace is kind 2.
    EXPECT_EQ(f.ws.groupMoveKind(), 1);
    EXPECT_EQ(f.ws.movingCopies().size(), 2u);
    // Dropped on the originals: refused, still following the mouse.
    f.drop(162, 100);
    EXPECT_EQ(f.project.placed.size(), 2u);
    EXPECT_EQ(f.ws.canvasMode(), CanvasMode::MovingGroup);
    // Dropped in free space: placed and counted.
    f.drop(400, 400);
    EXPECT_EQ(f.project.placed.size(), 4u);
    EXPECT_EQ(f.count(0).leftCompleted(), 4);
    EXPECT_EQ(f.ws.canvasMode(), CanvasMode::Idle);
    expectNoOverlap(f.project);
}

TEST(GroupCommands, ReplaceMovesAndCancelPutsBackExactly) {
    LayoutFixture f({{{rect(50, 50)}}});
    placeSquares(f, {{125, 100}, {200, 100}, {500, 500}});
    const auto before = f.project.placed;
    f.band(90, 60, 240, 140);
    f.ws.mouseMove({400, 200});
    f.ws.command(CanvasCommand::Replace);
    ASSERT_EQ(f.ws.groupMoveKind(), 2);
    f.ws.rotate(0.3);
    // After a rotation and a mirror, the right double click cancels the re-place. placed must then
    // equal the saved list exactly.
    f.ws.rightDown({400, 200}); // mirrors
    f.ws.rightDoubleClick({400, 200});
    EXPECT_EQ(f.ws.canvasMode(), CanvasMode::Idle);
    EXPECT_TRUE(f.project.placed == before);

    // Moved again and dropped in free space: boxes follow.
    f.band(90, 60, 240, 140);
    f.ws.mouseMove({400, 200});
    f.ws.command(CanvasCommand::Replace);
    f.drop(420, 250);
    EXPECT_EQ(f.ws.canvasMode(), CanvasMode::Idle);
    // The originals span x 100..150 and 175..225, a 125 mm box. Centred on 420, it runs from 357.5
    // to 482.5.
    EXPECT_DOUBLE_EQ(f.record(0).minX(), 420 - 62.5);
    EXPECT_DOUBLE_EQ(f.record(1).maxX(), 420 + 62.5);
    // A re-place moves pieces without counting them again, so the total stays at the three placed.
    EXPECT_EQ(f.count(0).leftCompleted(), 3);
    // A moved piece no longer blocks its old place.
    EXPECT_TRUE(f.drop(125, 100, 0));
    expectNoOverlap(f.project);
}

// The first two squares are marked exported before the delete. With flag_export on, deleting them
// leaves the count at 3, and undo then adds both back, giving 5.
TEST(GroupCommands, DeleteAndUndo) {
    struct Case {
        const char* name;
        bool flagExport;
        int completedAfterDelete, completedAfterUndo;
    } cases[] = {
        {"plain", false, 1, 3},
        {"exported with flag_export on", true, 3, 5},
    };
    for (const Case& c : cases) {
        LayoutOptions o;
        o.flagExport = c.flagExport;
        LayoutFixture f({{{rect(50, 50)}}}, o);
        placeSquares(f, {{125, 100}, {200, 100}, {500, 500}});
        for (size_t i = 0; i < 2; ++i)
            f.project.placed[i].full.layers[0].setExportedMark(9);
        const auto first = f.project.placed[0], second = f.project.placed[1];
        f.band(90, 60, 240, 140);
        f.ws.command(CanvasCommand::Delete);
        EXPECT_EQ(f.project.placed.size(), 1u) << c.name;
        EXPECT_EQ(f.count(0).leftCompleted(), c.completedAfterDelete) << c.name;
        f.ws.keyDown(WorkspaceKey::Control);
        f.ws.keyDown(WorkspaceKey::Z);
        f.ws.keyUp(WorkspaceKey::Control);
        ASSERT_EQ(f.project.placed.size(), 3u) << c.name;
        // Undo appends the two restored pieces after the one left, so they return at indices 1 and
        // 2, each equal to what was deleted.
        EXPECT_TRUE(f.project.placed[1] == first) << c.name;
        EXPECT_TRUE(f.project.placed[2] == second) << c.name;
        EXPECT_EQ(f.count(0).leftCompleted(), c.completedAfterUndo) << c.name;
    }
}

TEST(GroupCommands, UndoIsForgottenAfterAPlacementOrAFill) {
    LayoutFixture f({{{rect(50, 50)}}});
    placeSquares(f, {{125, 100}, {400, 400}});
    f.rightClick(400, 400);
    ASSERT_EQ(f.ws.removalHistorySize(), 1u);
    // A new placement on the freed spot clears the removal history, so the later undo must not
    // restore a piece on top of it.
    ASSERT_TRUE(f.drop(400, 400, 0)); // right where the removed piece was
    f.ws.undo();
    EXPECT_EQ(f.project.placed.size(), 2u) << "undo does nothing after a placement";
    expectNoOverlap(f.project);

    // The current piece is ended before the second removal. Then a fill reaches the freed spot,
    // and undo afterwards must still leave no overlap.
    f.ws.rightDoubleClick({-500, -500});
    f.rightClick(400, 400);
    ASSERT_EQ(f.ws.removalHistorySize(), 1u);
    f.band(90, 90, 160, 110);
    f.band(125, 100, 440, 105); // a fill whose copies reach the freed spot
    ASSERT_GT(f.project.placed.size(), 3u);
    f.ws.undo();
    expectNoOverlap(f.project);
}

} // namespace
} // namespace plaquet::test
