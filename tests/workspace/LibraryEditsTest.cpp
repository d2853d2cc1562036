// Deleting pieces and drawings: refusal while placed, and the index shifts of
// placed records and merged copies that follow a deletion.
#include "workspace/core/LibraryEdits.h"

#include <gtest/gtest.h>

namespace plaquet {
namespace {

// Three line segments from (0,0) to (10,0) to (10,10) and back to (0,0), a triangle on one layer.
PieceNode square(const std::string& name) {
    PieceNode p;
    p.setName(name);
    LayerNode layer;
    ContourNode c;
    c.segments = {SegmentNode::line(0, 0, 10, 0), SegmentNode::line(10, 0, 10, 10),
                  SegmentNode::line(10, 10, 0, 0)};
    layer.contours.push_back(c);
    p.layers.push_back(layer);
    return p;
}

// One piece and one default count per name, all with the same second argument; the working pieces
// are rebuilt from the pieces afterwards.
DrawingRecord drawing(std::initializer_list<const char*> names) {
    DrawingRecord d;
    for (const char* n : names) {
        d.pieces.push_back(square(n));
        d.counts.push_back(PieceCount::withDefaults(n, "38"));
    }
    d.rebuildWorkingPieces();
    return d;
}

// Drawing 0: a, b, c (b and c with merged copies); drawing 1: z.
// Placed: c of drawing 0, z of drawing 1.
Project fixture() {
    // Each call builds a fresh project, so comparing against fixture() checks that an edit changed
    // nothing at all.
    Project p;
    p.drawings.push_back(drawing({"a", "b", "c"}));
    // Each merged copy pairs a source piece index with its copy: b is index 1 and c is index 2.
    p.drawings[0].mergedCopies = {{1, square("b'")}, {2, square("c'")}};
    p.drawings.push_back(drawing({"z"}));
    p.placed.add(PlacedPiece::make(square("c"), 0, 2, 1));
    p.placed.add(PlacedPiece::make(square("z"), 1, 0, 1));
    // The selection starts on drawing 0, piece 0, so tests can see whether a deletion clears it.
    p.selection = {0, 0};
    return p;
}

// The drawing and piece index of each placed record, in placement order.
std::vector<std::pair<int, int>> placedIndices(const Project& p) {
    std::vector<std::pair<int, int>> v;
    for (const PlacedPiece& pp : p.placed)
        v.emplace_back(pp.record.drawingIndex(), pp.record.pieceIndex());
    return v;
}

// Each case works on its own fresh project and must leave it equal to a new fixture.
TEST(LibraryEdits, PlacedPiecesAndTheirDrawingsAreNotDeleted) {
    struct Case {
        const char* what;
        int drawing, piece; // piece -1: the whole drawing
    };
    for (const Case& c : {Case{"placed piece", 0, 2}, Case{"drawing with a placed piece", 0, -1},
                          Case{"only piece of a placed drawing", 1, 0}}) {
        Project p = fixture();
        DeleteResult r =
            c.piece < 0 ? deleteDrawing(p, c.drawing) : deletePiece(p, c.drawing, c.piece);
        EXPECT_EQ(r, DeleteResult::Refused) << c.what;
        EXPECT_EQ(p, fixture()) << c.what << ": nothing may change";
    }
    Project p = fixture();
    // Out-of-range indices: piece 3 of a three-piece drawing, drawing 2 of two, and a negative
    // drawing.
    EXPECT_EQ(deletePiece(p, 0, 3), DeleteResult::NothingToDelete);
    EXPECT_EQ(deleteDrawing(p, 2), DeleteResult::NothingToDelete);
    EXPECT_EQ(deletePiece(p, -1, 0), DeleteResult::NothingToDelete);
    EXPECT_EQ(p, fixture());
}

TEST(LibraryEdits, DeletingAPieceShiftsWhatFollowsIt) {
    Project p = fixture();
    // Removing b (index 1) moves c down to index 1 in the pieces, working pieces, counts, merged
    // copies and c's placed record, while z's record in drawing 1 stays at (1, 0).
    ASSERT_EQ(deletePiece(p, 0, 1), DeleteResult::Deleted);
    const DrawingRecord& d = p.drawings[0];
    ASSERT_EQ(d.pieces.size(), 2u);
    EXPECT_EQ(d.pieces[1].name(), "c");
    EXPECT_EQ(d.workingPieces.size(), 2u);
    EXPECT_EQ(d.counts[1].name(), "c");
    // b's copy went with it; c's copy still stands in for c, now at index 1.
    ASSERT_EQ(d.mergedCopies.size(), 1u);
    // c's copy had source index 2 before the deletion.
    EXPECT_EQ(d.mergedCopies[0].sourceIndex, 1u);
    EXPECT_EQ(d.mergedCopies[0].copy.name(), "c'");
    EXPECT_EQ(placedIndices(p), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    EXPECT_TRUE(p.selection.none());
}

TEST(LibraryEdits, DeletingADrawingShiftsLaterDrawings) {
    Project p = fixture();
    // Inserting a drawing at the front and raising every placed drawing index by one keeps each
    // record on its drawing, so deleting drawing 0 must bring them back to (0, 2) and (1, 0).
    p.drawings.insert(p.drawings.begin(), drawing({"x", "y"}));
    for (size_t i = 0; i < p.placed.size(); ++i)
        p.placed[i].record.setDrawingIndex(p.placed[i].record.drawingIndex() + 1);
    ASSERT_EQ(deleteDrawing(p, 0), DeleteResult::Deleted);
    ASSERT_EQ(p.drawings.size(), 2u);
    EXPECT_EQ(p.drawings[0].counts[0].name(), "a");
    EXPECT_EQ(placedIndices(p), (std::vector<std::pair<int, int>>{{0, 2}, {1, 0}}));

    // The only piece of an unplaced drawing takes the drawing with it.
    p.drawings.push_back(drawing({"solo"}));
    // The new drawing is at index 2, after the two left by the deletion above.
    ASSERT_EQ(deletePiece(p, 2, 0), DeleteResult::Deleted);
    EXPECT_EQ(p.drawings.size(), 2u);
}

TEST(LibraryEdits, MergingADrawingsLinesGivesEachPieceWithoutACopyOne) {
    // Piece 0's outline arrives as two open halves meeting at their ends.
    PieceNode broken;
    broken.setName("split");
    LayerNode layer;
    ContourNode first, second;
    first.segments = {SegmentNode::line(0, 0, 10, 0), SegmentNode::line(10, 0, 10, 10)};
    second.segments = {SegmentNode::line(10, 10, 0, 10), SegmentNode::line(0, 10, 0, 0.05)};
    layer.contours = {first, second};
    broken.layers.push_back(layer);
    Project p;
    p.drawings.push_back(drawing({"split", "kept"}));
    p.drawings[0].pieces[0] = broken;
    p.drawings[0].rebuildWorkingPieces();
    p.drawings[0].mergedCopies = {{1, square("kept'")}};

    // One copy is made, for piece 0; piece 1 already had one and is skipped.
    EXPECT_EQ(mergeDrawingLines(p, 0), 1);
    const auto& copies = p.drawings[0].mergedCopies;
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].copy.name(), "kept'") << "an existing copy stays as it is";
    const MergedCopy* made = p.drawings[0].mergedCopyOf(0);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->copy.layers.size(), 1u);
    ASSERT_EQ(made->copy.layers[0].contours.size(), 1u) << "the halves are one contour";
    EXPECT_EQ(made->copy.layers[0].contours[0].closed(), 1) << "and it is closed";
    EXPECT_EQ(p.drawings[0].pieces[0], broken) << "the piece itself is untouched";

    // Both pieces now have copies, so a second merge makes none; drawing 7 does not exist and also
    // yields 0.
    EXPECT_EQ(mergeDrawingLines(p, 0), 0) << "nothing left to merge";
    EXPECT_EQ(mergeDrawingLines(p, 7), 0);
}

} // namespace
} // namespace plaquet
