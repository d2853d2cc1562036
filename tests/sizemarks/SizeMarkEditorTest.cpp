// The size-mark editor's decisions: OK's four outcomes for the edited copy,
// the sizes without a tooth pattern, and marks carried to other sizes by
// fractions of the outline.
#include "sizemarks/core/SizeMarkEditor.h"

#include "SizeMarkFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plaquet {
namespace {

using test::rectDrawing;

TEST(SizeMarkEditorOk, WithoutEditsTheDrawingStaysAsItWas) {
    DrawingRecord d = rectDrawing({{90, 60, "38"}, {99, 66, "40"}});
    DrawingRecord before = d;
    SizeMarkEditor editor(d, 0);
    EXPECT_FALSE(editor.view().modified());
    EXPECT_EQ(editor.storeResult(), SizeMarkEditor::Stored::Unchanged);
    EXPECT_EQ(d, before);
}

TEST(SizeMarkEditorOk, TheFourCasesOfTheEditedCopy) {
    DrawingRecord d = rectDrawing({{90, 60, "38"}, {99, 66, "40"}});
    PieceNode edited = test::rectPiece(80, 60);
    d.mergedCopies.push_back({0, edited});

    { // an edited copy and no edit: it is kept as it is
        SizeMarkEditor editor(d, 0);
        EXPECT_TRUE(editor.view().modified());
        EXPECT_EQ(editor.view().piece(), edited);
        EXPECT_EQ(editor.storeResult(), SizeMarkEditor::Stored::Replaced);
        ASSERT_EQ(d.mergedCopies.size(), 1u);
        EXPECT_EQ(d.mergedCopies[0].copy.layers, edited.layers);
    }
    { // restore the source, then OK: the edited copy goes
        SizeMarkEditor editor(d, 0);
        editor.restoreSource();
        EXPECT_FALSE(editor.view().modified());
        EXPECT_EQ(editor.view().piece().layers, d.pieces[0].layers);
        EXPECT_EQ(editor.storeResult(), SizeMarkEditor::Stored::Removed);
        EXPECT_TRUE(d.mergedCopies.empty());
    }
    { // an edit on a piece without a copy: a new copy keyed by its source
        SizeMarkEditor editor(d, 1);
        editor.view().rotate(0);
        EXPECT_EQ(editor.storeResult(), SizeMarkEditor::Stored::Added);
        ASSERT_EQ(d.mergedCopies.size(), 1u);
        EXPECT_EQ(d.mergedCopies[0].sourceIndex, 1u);
        EXPECT_EQ(d.mergedCopies[0].copy.layers, editor.view().piece().layers);
    }
}

TEST(SizeMarkEditorOk, OtherSizesWithoutAToothPatternAreNamed) {
    DrawingRecord d = rectDrawing({{90, 60, "38"}, {95, 63, "39"}, {99, 66, "40"}});
    SizeLibrary lib = test::library({"38", "40"}, {"V", "VV"});
    SizeMarkEditor editor(d, 0);
    EXPECT_EQ(editor.sizesWithoutPattern(lib, {0, 1, 2}), (std::vector<size_t>{1}));
    EXPECT_TRUE(editor.sizesWithoutPattern(lib, {0, 2}).empty());
}

TEST(SizeMarkEditorNumbers, SizeNumberAndHalfSizeOfASizeText) {
    struct Case {
        const char* text;
        int number; // -1: none
        bool half;
    };
    const Case cases[] = {{"38", 38, false}, {"38.5", 38, true}, {"L40_5", 40, true},
                          {".5", 5, false},  {"XL", -1, false},  {"A1-39", 139, false}};
    for (const Case& c : cases) {
        SizeNumber n = sizeNumberOf(c.text);
        EXPECT_EQ(n.number.value_or(-1), c.number) << c.text;
        EXPECT_EQ(n.half, c.half) << c.text;
    }
}

// The points of a contour, for finding notches.
bool hasPoint(const ContourNode& c, double x, double y, double tol = 1e-6) {
    for (const SegmentNode& s : c.segments)
        if (std::abs(s.x0() - x) < tol && std::abs(s.y0() - y) < tol)
            return true;
    return false;
}

struct Transfer : ::testing::Test {
    SizeLibrary lib = test::library({"38", "40"}, {"V", "VV"});

    // Marks on size 38 (90 x 60, perimeter 300) one third along its outline
    // from the leftmost node (0, 0): at (90, 10).
    void markOneThird(SizeMarkEditor& editor) {
        SizeMarkView& view = editor.view();
        view.setClientSize(9000, 6000); // 0.01 mm per pixel
        view.fitIfPending();
        ASSERT_TRUE(test::teeth().loaded());
        view.setMarkSource(&test::teeth(), toothParams(lib.entry(), "V"));
        view.setMode(SizeMarkView::Mode::SizeMark);
        view.press(9000, 1000);
        ASSERT_TRUE(view.release(9000, 1000, false, false).added);
        ASSERT_EQ(view.anchors().size(), 1u);
    }
};

TEST_F(Transfer, MarksOneThirdAlongOneSizeLandOneThirdAlongTheOther) {
    DrawingRecord d = rectDrawing({{90, 60, "38"}, {99, 66, "40"}});
    SizeMarkEditor editor(d, 0);
    markOneThird(editor);
    EXPECT_NEAR(SizeMarkEditor::fractionAt(editor.view().reference().layers[0].contours[0], 90, 10),
                1.0 / 3, 1e-12);
    editor.storeResult();
    EXPECT_EQ(editor.transferMarks(lib, {1}, test::teeth()), 1);
    const MergedCopy* copy = d.mergedCopyOf(1);
    ASSERT_NE(copy, nullptr);
    const ContourNode& outline = copy->copy.layers[0].contours[0];
    // Size 40 is 99 x 66 (perimeter 330): one third is (99, 11); its pattern
    // VV runs up the right side, cut inward.
    EXPECT_TRUE(hasPoint(outline, 99, 11));
    EXPECT_TRUE(hasPoint(outline, 99 - 2.5, 11 + 1.25));
    EXPECT_TRUE(hasPoint(outline, 99 - 2.5, 11 + 2.5 + 2 + 1.25));
}

TEST_F(Transfer, AnOtherSizeDrawnTheOtherWayRoundGetsTheMarksOnTheSameSide) {
    DrawingRecord d = rectDrawing({{90, 60, "38"}, {99, 66, "40"}});
    d.pieces[1].layers[0].contours[0] =
        test::polygonContour({{0, 0}, {0, 66}, {99, 66}, {99, 0}}); // clockwise in the file
    SizeMarkEditor editor(d, 0);
    markOneThird(editor);
    editor.storeResult();
    EXPECT_EQ(editor.transferMarks(lib, {1}, test::teeth()), 1);
    const ContourNode& outline = d.mergedCopyOf(1)->copy.layers[0].contours[0];
    EXPECT_TRUE(hasPoint(outline, 99, 11));
    EXPECT_TRUE(hasPoint(outline, 99 - 2.5, 11 + 1.25));
}

TEST_F(Transfer, MarksAddedAfterTurningThePieceAreCarriedToTheOtherSizes) {
    DrawingRecord d = rectDrawing({{90, 60, "38"}, {99, 66, "40"}});
    SizeMarkEditor editor(d, 0);
    SizeMarkView& view = editor.view();
    view.setClientSize(9000, 6000); // 0.01 mm per pixel
    view.fitIfPending();
    for (int i = 0; i < 5; ++i)
        view.rotate(9000); // turned about its centre and shifted back to (0, 0)
    // One third along the outline, (90, 10) before the turn, is here now:
    // on the turned outline, which starts elsewhere (its leftmost node moved).
    const auto [x, y] = view.placement().apply(90, 10);
    EXPECT_GE(SizeMarkEditor::fractionAt(view.piece().layers[0].contours[0], x, y), 0);
    view.setMarkSource(&test::teeth(), toothParams(lib.entry(), "V"));
    view.setMode(SizeMarkView::Mode::SizeMark);
    const int px = view.transform().toPixelX(x), py = view.transform().toPixelY(y);
    view.press(px, py);
    ASSERT_TRUE(view.release(px, py, false, false).added);
    editor.storeResult();
    EXPECT_EQ(editor.transferMarks(lib, {1}, test::teeth()), 1);
    const MergedCopy* copy = d.mergedCopyOf(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(hasPoint(copy->copy.layers[0].contours[0], 99, 11, 0.05));

    // Undoing the mark and the turns brings the placement back.
    while (view.undo()) {
    }
    EXPECT_TRUE(view.referenceAnchors().empty());
    EXPECT_EQ(view.placement().apply(90, 10), (std::pair<double, double>{90, 10}));
}

TEST_F(Transfer, AnUndoneMarkIsNotCarriedOver) {
    DrawingRecord d = rectDrawing({{90, 60, "38"}, {99, 66, "40"}});
    SizeMarkEditor editor(d, 0);
    markOneThird(editor);
    ASSERT_TRUE(editor.view().undo());
    EXPECT_TRUE(editor.view().anchors().empty());
    EXPECT_EQ(editor.transferMarks(lib, {1}, test::teeth()), 0);
    EXPECT_EQ(d.mergedCopyOf(1), nullptr);
}

} // namespace
} // namespace plaquet
