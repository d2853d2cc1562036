// The size-mark view's state: transform, selection, node moves, edits,
// undo of ten steps and adding marks through the real tooth-code module.
#include "sizemarks/core/SizeMarkView.h"

#include "SizeMarkFixtures.h"
#include "sizemarks/core/SizeMarkEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plaquet {
namespace {

using test::rectPiece;

// A 100 x 50 mm rectangle in a 1000 x 500 pixel client: 0.1 mm per pixel,
// origin at (0, 0).
struct ViewFixture : ::testing::Test {
    // The fit waits until a client size is set and fitIfPending runs, as SetUp does.
    SizeMarkView view{rectPiece(100, 50), 100, 50};
    void SetUp() override {
        view.setClientSize(1000, 500);
        view.fitIfPending();
        ASSERT_TRUE(test::teeth().loaded()) << test::teeth().error();
        // Each test starts with pattern V from a one-size library, using the module loaded from
        // the test binaries folder.
        view.setMarkSource(&test::teeth(), toothParams(test::library({"1"}, {"V"}).entries[0], "V"));
    }
    // Press and release happen at the same pixel, so there is no drag; shift and ctrl reach only
    // the release.
    SizeMarkView::MarkOutcome click(int px, int py, bool shift = false, bool ctrl = false) {
        view.press(px, py);
        return view.release(px, py, shift, ctrl);
    }
};

// At 0.1 mm per pixel, 0 mm maps to pixel 1 and 100 mm to 999 rather than 0 and 1000, keeping the
// outline inside the client. The middle, 50 mm, maps to 500.
TEST_F(ViewFixture, TheFitCentresThePieceAndPullsBorderPixelsIn) {
    const SizeMarkTransform& t = view.transform();
    EXPECT_DOUBLE_EQ(t.s, 0.1);
    EXPECT_DOUBLE_EQ(t.x0, 0);
    EXPECT_EQ(t.toPixelX(0), 1);     // 0 becomes 1
    EXPECT_EQ(t.toPixelX(100), 999); // w becomes w - 1
    EXPECT_EQ(t.toPixelX(50), 500);

    // A 10 x 50 piece is limited by its height (50 / 500 = 0.1), so x0 = (10 - 100) / 2 = -45
    // centres its 10 mm in the 100 mm wide view.
    SizeMarkView tall{rectPiece(10, 50), 10, 50};
    tall.setClientSize(1000, 500);
    tall.fitIfPending();
    EXPECT_DOUBLE_EQ(tall.transform().s, 0.1);
    EXPECT_DOUBLE_EQ(tall.transform().x0, (10 - 100) / 2.0);
}

// A notch of +120 halves the scale from 0.1 to 0.05, and -120 multiplies it by 1.5 to 0.075. Both
// keep the millimetre point under pixel (300, 200) fixed. Twenty more notches stop above kMinScale
// and at most twice it.
TEST_F(ViewFixture, ZoomKeepsThePointUnderThePointerAndStopsAtItsLimit) {
    double mx = view.transform().toMmX(300), my = view.transform().toMmY(200);
    view.zoom(300, 200, 120);
    EXPECT_DOUBLE_EQ(view.transform().s, 0.05);
    EXPECT_NEAR(view.transform().toMmX(300), mx, 1e-12);
    EXPECT_NEAR(view.transform().toMmY(200), my, 1e-12);
    view.zoom(300, 200, -120);
    EXPECT_DOUBLE_EQ(view.transform().s, 0.075);
    for (int i = 0; i < 20; ++i)
        view.zoom(300, 200, 120);
    EXPECT_GT(view.transform().s, SizeMarkTransform::kMinScale);
    EXPECT_LE(view.transform().s, 2 * SizeMarkTransform::kMinScale);
}

// Pixel (500, 1) lies on the bottom side, so the repeated shift-click must not add the contour
// twice.
TEST_F(ViewFixture, ShiftClickingTheSameContourTwiceSelectsItOnce) {
    click(500, 1, true);
    click(500, 1, true);
    EXPECT_EQ(view.selection().size(), 1u);
    click(500, 250); // inside, far from the outline: nothing
    EXPECT_TRUE(view.selection().empty());
    // A rubber band around the whole piece selects it.
    view.press(-10, -10);
    view.move(1010, 510);
    view.release(1010, 510, false, false);
    EXPECT_EQ(view.selection().size(), 1u);
}

// Unlike a click, a band has no tolerance. Touching x = 1000 or crossing it selects; 0.5 mm (5
// pixels) away does not.
TEST_F(ViewFixture, ADraggedRectangleSelectsWhatItTouchesAndNothingOutsideIt) {
    // The 100 x 50 mm rectangle at 0.1 mm per pixel; its right side is x = 100 mm.
    const struct {
        const char* what;
        int ax, ay, bx, by;
        bool selected;
    } cases[] = {
        {"large, 1 mm right of the side", 1010, -10, 1100, 510, false},
        {"small, 0.5 mm right of the side", 1005, 200, 1040, 230, false},
        {"small, 0.5 mm above the top", 400, -40, 430, -5, false},
        {"crossing the side", 995, 200, 1040, 230, true},
        {"touching the side", 1000, 200, 1040, 230, true},
        {"around the whole piece", -10, -10, 1010, 510, true},
    };
    for (const auto& c : cases) {
        view.clearSelection();
        view.press(c.ax, c.ay);
        view.move(c.bx, c.by);
        view.release(c.bx, c.by, false, false);
        EXPECT_EQ(!view.selection().empty(), c.selected) << c.what;
    }
    // A click keeps its few pixels of tolerance.
    view.clearSelection();
    // Pixel 1002 is 0.2 mm outside the right side, yet the click still selects.
    click(1002, 250);
    EXPECT_EQ(view.selection().size(), 1u);
}

// In mark mode a refused click must leave the piece, the undo stack, the modified flag and the
// anchors all untouched.
TEST_F(ViewFixture, AClickFarFromEveryOutlineAddsNoMarksAndNoUndoStep) {
    view.setMode(SizeMarkView::Mode::SizeMark);
    PieceNode before = view.piece();
    SizeMarkView::MarkOutcome r = click(500, 250);
    EXPECT_FALSE(r.added);
    EXPECT_EQ(r.refusal, toothcode::Refusal::TooFar);
    EXPECT_EQ(view.piece(), before);
    EXPECT_EQ(view.undoDepth(), 0u);
    EXPECT_FALSE(view.modified());
    EXPECT_TRUE(view.anchors().empty());
}

// Undo keeps ten steps: eleven marks leave a depth of 10, so only ten of eleven undos succeed. The
// anchor left is the first mark's, pixel 50 on the bottom side at (5, 0) mm.
TEST_F(ViewFixture, ElevenMarksAndElevenUndosComeBackToTheFirstMark) {
    view.setMode(SizeMarkView::Mode::SizeMark);
    PieceNode afterFirst;
    for (int k = 0; k < 11; ++k) {
        ASSERT_TRUE(click(50 + 60 * k, 2).added) << k;
        if (k == 0)
            afterFirst = view.piece();
    }
    EXPECT_EQ(view.anchors().size(), 11u);
    EXPECT_EQ(view.undoDepth(), 10u);
    int undone = 0;
    for (int k = 0; k < 11; ++k)
        undone += view.undo() ? 1 : 0;
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(view.piece(), afterFirst);
    ASSERT_EQ(view.anchors().size(), 1u);
    EXPECT_NEAR(view.anchors()[0].first, 5, 1e-9);
    EXPECT_NEAR(view.anchors()[0].second, 0, 1e-9);
}

// An 80-letter pattern is refused as TooLong with a message, and nothing is recorded.
TEST_F(ViewFixture, APatternTooLongIsRefusedWithItsReasonAndChangesNothing) {
    view.setMarkSource(&test::teeth(),
                       toothParams(test::library({"1"}, {"V"}).entries[0], std::string(80, 'V')));
    view.setMode(SizeMarkView::Mode::SizeMark);
    PieceNode before = view.piece();
    SizeMarkView::MarkOutcome r = click(200, 2);
    EXPECT_FALSE(r.added);
    EXPECT_EQ(r.refusal, toothcode::Refusal::TooLong);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(view.piece(), before);
    EXPECT_EQ(view.undoDepth(), 0u);
}

// One curve runs from (0, 20) to (100, 20) between straight sides. A mark turns the whole contour
// into line segments of kind kKindLines.
TEST(SizeMarkViewCurves, MarksOnACurvedOutlineLeaveItStraightSections) {
    PieceNode piece;
    LayerNode layer;
    ContourNode c;
    c.segments.push_back(SegmentNode::line(0, 50, 0, 20));
    c.segments.push_back(SegmentNode::make(SegmentNode::kCurveStart, 0, 20, 0, -6));
    c.segments.push_back(SegmentNode::make(SegmentNode::kCurveEnd, 100, -6, 100, 20));
    c.segments.push_back(SegmentNode::line(100, 20, 100, 50));
    c.segments.push_back(SegmentNode::line(100, 50, 0, 50));
    c.setKind(ContourNode::kKindCurves);
    layer.contours.push_back(c);
    piece.layers.push_back(layer);
    SizeMarkView view(piece, 100, 50);
    view.setClientSize(1000, 500);
    view.fitIfPending();
    ASSERT_TRUE(test::teeth().loaded());
    view.setMarkSource(&test::teeth(), toothParams(test::library({"1"}, {"V"}).entries[0], "VU"));
    view.setMode(SizeMarkView::Mode::SizeMark);
    // The curve's top lies at y = 0.5 at x = 50.
    view.press(500, 5);
    ASSERT_TRUE(view.release(500, 5, false, false).added);
    const ContourNode& marked = view.piece().layers[0].contours[0];
    EXPECT_FALSE(marked.hasCurves());
    EXPECT_EQ(marked.kind(), ContourNode::kKindLines);
    for (const SegmentNode& s : marked.segments)
        EXPECT_EQ(s.kind(), SegmentNode::kLine);
    EXPECT_TRUE(view.modified());
}

// rotate takes the pointer's x pixel. Pixel 900, right of centre, turns the bottom side by
// +kRotateStep; pixel 100 turns it the other way. The copies let both turns start from the same
// state.
TEST_F(ViewFixture, RotatingWithThePointerRightOrLeftTurnsOppositeWays) {
    auto bottomAngle = [](const PieceNode& p) {
        const SegmentNode& s = p.layers[0].contours[0].segments[0];
        return std::atan2(s.y1() - s.y0(), s.x1() - s.x0());
    };
    SizeMarkView right = view, left = view;
    right.rotate(900);
    left.rotate(100);
    EXPECT_NEAR(bottomAngle(right.piece()), SizeMarkView::kRotateStep, 1e-12);
    EXPECT_NEAR(bottomAngle(left.piece()), -SizeMarkView::kRotateStep, 1e-12);
    // The turned graphic starts at (0, 0) again.
    PieceNode turned = right.piece();
    // After the turn the bounds are shifted so their minimum is (0, 0) again.
    Bounds b = pieceBounds(turned);
    EXPECT_NEAR(b.minX, 0, 1e-9);
    EXPECT_NEAR(b.minY, 0, 1e-9);
    EXPECT_TRUE(right.modified());
    // A single undo restores the exact piece from before the turn.
    EXPECT_TRUE(right.undo());
    EXPECT_EQ(right.piece(), view.piece());
}

// In node mode, pressing at pixel (999, 499), the corner (100, 50), starts a node edit. Releasing
// at (900, 450), which is (90, 45) mm, moves the end of segment 1 and the start of segment 2
// together.
TEST_F(ViewFixture, MovingANodeIsAnUndoableModification) {
    view.setMode(SizeMarkView::Mode::Node);
    click(500, 1); // selects the rectangle
    ASSERT_EQ(view.selection().size(), 1u);
    view.press(999, 499); // the corner (100, 50)
    ASSERT_TRUE(view.nodeEdit().has_value());
    view.move(900, 450);
    view.release(900, 450, false, false);
    const ContourNode& c = view.piece().layers[0].contours[0];
    EXPECT_DOUBLE_EQ(c.segments[1].x1(), 90); // end of the right side
    EXPECT_DOUBLE_EQ(c.segments[2].x0(), 90); // start of the top side
    EXPECT_DOUBLE_EQ(c.segments[2].y0(), 45);
    EXPECT_TRUE(view.modified());
    EXPECT_TRUE(view.undo());
    EXPECT_EQ(view.piece().layers[0].contours[0].segments[1].x1(), 100);

    // A press and release without a move records nothing.
    click(500, 1);
    view.press(999, 499);
    view.release(999, 499, false, false);
    EXPECT_EQ(view.undoDepth(), 0u);
}

// recolour moves the selected contour into a new layer of colour 255 and leaves layer 0 empty. The
// contour is clicked again before deleting, and two undos restore the rectangle exactly.
TEST_F(ViewFixture, DeletingAndRecolouringTheSelection) {
    click(500, 1);
    ASSERT_TRUE(view.recolour(255));
    ASSERT_EQ(view.piece().layers.size(), 2u);
    EXPECT_EQ(view.piece().layers[1].color(), 255u);
    EXPECT_EQ(view.piece().layers[1].contours.size(), 1u);
    EXPECT_TRUE(view.piece().layers[0].contours.empty());
    click(500, 1);
    ASSERT_TRUE(view.deleteSelectedContours());
    EXPECT_TRUE(view.piece().layers[1].contours.empty());
    EXPECT_EQ(view.undoDepth(), 2u);
    view.undo();
    view.undo();
    EXPECT_EQ(view.piece(), rectPiece(100, 50));
}


// Ctrl on release makes the band pick nodes, not contours. The corner counts twice, as the end of
// one segment and the start of the next, and deleting it leaves a triangle of three segments.
TEST_F(ViewFixture, CtrlSelectedNodesAreDeletedAndADoubleClickInsertsOne) {
    view.setMode(SizeMarkView::Mode::Node);
    click(500, 1);
    ASSERT_EQ(view.selection().size(), 1u);
    // Ctrl and a band around the corner (100, 50): that node is selected.
    view.press(950, 450);
    view.move(1005, 505);
    view.release(1005, 505, false, true);
    ASSERT_EQ(view.selectedNodes().size(), 2u); // end of one side, start of the next
    EXPECT_DOUBLE_EQ(view.selectedNodes()[0].xMm, 100);
    ASSERT_TRUE(view.deleteSelectedNodes());
    const ContourNode& triangle = view.piece().layers[0].contours[0];
    EXPECT_EQ(triangle.segments.size(), 3u);
    for (const SegmentNode& s : triangle.segments)
        EXPECT_FALSE(s.x0() == 100 && s.y0() == 50);
    EXPECT_TRUE(view.modified());
    EXPECT_EQ(view.undoDepth(), 1u);

    // A double click on the bottom side, away from its nodes, splits it.
    view.doubleClick(300, 1, false, false);
    const ContourNode& split = view.piece().layers[0].contours[0];
    EXPECT_EQ(split.segments.size(), 4u);
    bool inserted = false;
    for (const SegmentNode& s : split.segments)
        inserted = inserted || (std::abs(s.x0() - 30) < 0.2 && std::abs(s.y0()) < 0.2);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(view.undoDepth(), 2u);
    view.undo();
    view.undo();
    EXPECT_EQ(view.piece(), rectPiece(100, 50));
}

// An open line and a three-segment contour whose ends miss by up to 0.05 mm are joined into one
// closed contour whose joints match exactly.
TEST(SizeMarkViewMerge, ConnectedLinesBecomeOneClosedContour) {
    PieceNode piece;
    LayerNode layer;
    layer.contours.push_back(test::polygonContour({{0, 0}, {100, 0}}));
    // polygonContour adds a return segment for two points, so only the forward line is kept and
    // the contour is opened.
    layer.contours.back().segments.resize(1);
    layer.contours.back().setClosed(0);
    ContourNode rest;
    rest.segments.push_back(SegmentNode::line(100.05, 0, 100, 50));
    rest.segments.push_back(SegmentNode::line(100, 50, 0, 50));
    rest.segments.push_back(SegmentNode::line(0, 50, 0.05, 0.03));
    layer.contours.push_back(rest);
    piece.layers.push_back(layer);
    SizeMarkView view(piece, 100, 50);
    view.mergeConnected();
    ASSERT_EQ(view.piece().layers.size(), 1u);
    ASSERT_EQ(view.piece().layers[0].contours.size(), 1u);
    const ContourNode& c = view.piece().layers[0].contours[0];
    EXPECT_EQ(c.closed(), 1u);
    EXPECT_EQ(c.segments.front().x0(), c.segments.back().x1());
    EXPECT_EQ(c.segments.front().y0(), c.segments.back().y1());
    for (size_t i = 0; i + 1 < c.segments.size(); ++i)
        EXPECT_EQ(c.segments[i].x1(), c.segments[i + 1].x0()) << i;
    EXPECT_TRUE(view.modified());
}

} // namespace
} // namespace plaquet
