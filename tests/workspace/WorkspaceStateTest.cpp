// What the engine keeps straight when the drawings change under it: the
// properties panel is told of every change of counts or current piece, moves
// end when pieces go, no record names a missing piece, and the remembered
// piece is found again by itself.
#include "LayoutFixture.h"
#include "workspace/core/LibraryEdits.h"

#include <gtest/gtest.h>

#include <functional>

namespace plaquet::test {
namespace {

void leaveCurrentPiece(LayoutFixture& f) {
    f.ws.rightDoubleClick({-500, -500});
    f.ws.takeRequests();
}

TEST(WorkspaceState, PropertiesFollowEveryChangeOfCountsOrCurrentPiece) {
    struct Case {
        const char* what;
        std::function<void(LayoutFixture&)> act;
    };
    const Case cases[] = {
        {"removal with the right button", [](LayoutFixture& f) { f.rightClick(100, 100); }},
        {"current piece dropped by a right double click",
         [](LayoutFixture& f) {
             f.ws.takePiece(0, 1);
             f.ws.mouseMove({400, 400});
             f.ws.takeRequests();
             f.ws.rightDoubleClick({400, 400});
         }},
        {"undo of a removal",
         [](LayoutFixture& f) {
             f.rightClick(100, 100);
             f.ws.takeRequests();
             f.ws.undo();
         }},
        {"group delete",
         [](LayoutFixture& f) {
             f.band(60, 60, 140, 140);
             f.ws.takeRequests();
             f.ws.command(CanvasCommand::Delete);
         }},
        {"last piece of a kind placed: the next one becomes current",
         [](LayoutFixture& f) {
             f.ws.takePiece(0, 1);
             f.ws.takeRequests();
             f.drop(400, 400);
         }},
    };
    for (const Case& c : cases) {
        LayoutFixture f({{{rect(50, 50)}, 2, 0}, {{rect(50, 50)}, 1, 0}, {{rect(30, 30)}}});
        ASSERT_TRUE(f.drop(100, 100, 0));
        leaveCurrentPiece(f);
        c.act(f);
        EXPECT_TRUE(f.ws.takeRequests().refreshProperties) << c.what;
    }
}

TEST(WorkspaceState, RemovingPiecesOrReplacingTheProjectEndsAMove) {
    for (bool replaced : {false, true}) {
        // Piece 1 is placed twice and copied; then piece 0, never placed, is
        // deleted from the library, which moves piece 1 to index 0.
        LayoutFixture f({{{rect(30, 30)}}, {{rect(50, 50)}}});
        ASSERT_TRUE(f.drop(125, 100, 1));
        ASSERT_TRUE(f.drop(200, 100, 1));
        leaveCurrentPiece(f);
        f.band(90, 60, 240, 140);
        f.ws.mouseMove({400, 400});
        f.ws.command(CanvasCommand::Copy);
        ASSERT_EQ(f.ws.canvasMode(), CanvasMode::MovingGroup);
        if (replaced) {
            f.ws.clearAll();
            f.project.drawings.push_back(DrawingRecord{});
        } else {
            ASSERT_EQ(deletePiece(f.project, 0, 0), DeleteResult::Deleted);
        }
        f.ws.layoutReplaced();
        EXPECT_EQ(f.ws.canvasMode(), CanvasMode::Idle) << replaced;
        EXPECT_TRUE(f.ws.movingCopies().empty()) << replaced;
        f.drop(400, 400);
        for (const PlacedPiece& p : f.project.placed)
            EXPECT_TRUE(f.ws.pieceExists(p.record.drawingIndex(), p.record.pieceIndex()))
                << replaced;
        EXPECT_EQ(f.project.placed.size(), replaced ? 0u : 2u);
    }
}

TEST(WorkspaceState, MovedPiecesGoBackWhenTheMoveIsEndedFromOutside) {
    LayoutFixture f({{{rect(50, 50)}}, {{rect(30, 30)}}});
    ASSERT_TRUE(f.drop(125, 100, 0));
    leaveCurrentPiece(f);
    const PlacedLayout before = f.project.placed;
    f.band(90, 60, 160, 140);
    f.ws.mouseMove({400, 200});
    f.ws.command(CanvasCommand::Replace);
    f.ws.mouseMove({600, 500});
    ASSERT_EQ(f.ws.groupMoveKind(), 2);
    f.ws.dropCurrentPiece(); // the library was clicked outside its cells
    EXPECT_EQ(f.ws.canvasMode(), CanvasMode::Idle);
    EXPECT_TRUE(f.project.placed == before);
}

TEST(WorkspaceState, NoRecordNamesAPieceThatDoesNotExist) {
    // Copies follow the mouse while their piece disappears behind the
    // engine's back: the drop places nothing rather than a corrupt record.
    LayoutFixture f({{{rect(50, 50)}}, {{rect(30, 30)}}});
    ASSERT_TRUE(f.drop(125, 100, 1));
    leaveCurrentPiece(f);
    f.band(90, 60, 160, 140);
    f.ws.mouseMove({400, 400});
    f.ws.command(CanvasCommand::Copy);
    ASSERT_EQ(f.ws.canvasMode(), CanvasMode::MovingGroup);
    DrawingRecord& d = f.project.drawings[0];
    d.pieces.pop_back();
    d.workingPieces.pop_back();
    d.counts.pop_back();
    f.drop(400, 400);
    EXPECT_EQ(f.project.placed.size(), 1u);
}

TEST(WorkspaceState, MiddleClickTakesUpTheRememberedPieceWhereverItIsNow) {
    LayoutFixture f({{{rect(30, 30)}}, {{rect(40, 40)}}, {{rect(100, 40)}}});
    const PieceNode wide = f.project.drawings[0].pieces[2];
    f.ws.takePiece(0, 2);
    leaveCurrentPiece(f);
    ASSERT_EQ(deletePiece(f.project, 0, 0), DeleteResult::Deleted);
    f.ws.layoutReplaced();
    f.ws.middleDown({300, 300});
    f.ws.middleUp({300, 300});
    ASSERT_TRUE(f.ws.hasCurrentPiece());
    EXPECT_EQ(f.ws.currentPiece(), 1) << "the same piece, one place further up";
    EXPECT_TRUE(f.project.drawings[0].pieces[1] == wide);

    // After clear all nothing is remembered, even where a piece stands at
    // the old index.
    leaveCurrentPiece(f);
    f.ws.clearAll();
    f.project.drawings.push_back(LayoutFixture({{{rect(10, 10)}}, {{rect(20, 20)}}}).project.drawings[0]);
    f.ws.middleDown({300, 300});
    f.ws.middleUp({300, 300});
    EXPECT_FALSE(f.ws.hasCurrentPiece());
}

TEST(WorkspaceState, NextPieceSkipsEveryHiddenValue) {
    LayoutFixture f({{{rect(50, 50)}, 1, 0}, {{rect(50, 50)}}, {{rect(50, 50)}}});
    f.count(1).setHidden(2); // the library hides any value but 0
    ASSERT_TRUE(f.drop(100, 100, 0));
    EXPECT_EQ(f.ws.currentPiece(), 2);
}

TEST(WorkspaceState, RightClickOnEmptyCanvasMarksTheProjectModified) {
    LayoutFixture f({{{rect(50, 50)}}});
    f.rightClick(600, 600);
    EXPECT_TRUE(f.ws.modified());
    EXPECT_TRUE(f.ws.takeRequests().refreshProjector);
}

} // namespace
} // namespace plaquet::test
