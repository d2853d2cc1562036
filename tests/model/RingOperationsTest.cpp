// Ring operations: closing, flattening, bounds, scale and offset, removal of
// pieces and marking layers.
#include "model/RingOperations.h"
#include "RingFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plaquet {
namespace {

using namespace plaquet::test;

TEST(RingOperations, NearClosedContoursCloseWithinTolerance) {
    struct Case {
        const char* name;
        ContourNode contour;
        bool closes;
    };
    // Last end is off the first start by |dx| + |dy|.
    Case cases[] = {
        {"0.08 away", polyline({{0, 0}, {10, 0}, {10, 10}, {0.05, 0.03}}), true},
        {"0.1 away", polyline({{0, 0}, {10, 0}, {10, 10}, {0.05, 0.05}}), false},
        {"single segment", polyline({{0, 0}, {0.01, 0.01}}), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContourNode before = c.contour;
        closeNearClosed(c.contour);
        if (!c.closes) {
            EXPECT_EQ(c.contour, before);
            continue;
        }
        EXPECT_EQ(c.contour.closed(), 1u);
        EXPECT_EQ(c.contour.segments.back().x1(), 0);
        EXPECT_EQ(c.contour.segments.back().y1(), 0);
    }
}

TEST(RingOperations, ClosingGapsJoinsLinesButNotCurveControlsOrOpenEnds) {
    // Open: the inner gap (0.5) is closed, the open end stays open.
    ContourNode open = polyline({{0, 0}, {10, 0}});
    open.segments.push_back(SegmentNode::line(10.5, 0, 10.5, 10));
    closeGaps(open);
    EXPECT_EQ(open.segments[0].x1(), 10.5);
    EXPECT_EQ(open.segments[1].y1(), 10);

    // Closed: the last end joins the first start too; a gap below the
    // tolerance is left alone.
    ContourNode closed = polyline({{0, 0}, {10, 0}, {10, 10}, {0.00004, 0.5}}, true);
    closed.segments[0].setEnd(10.00004, 0.00004);
    closeGaps(closed);
    EXPECT_EQ(closed.segments[0].x1(), 10.00004);
    EXPECT_EQ(closed.segments.back().y1(), 0);

    // A curve's first half ends on a control point: never moved.
    ContourNode curve = curveLoop({0, 0}, {0, 10}, {10, 10}, {10, 0});
    closeGaps(curve);
    EXPECT_EQ(curve.segments[0].x1(), 0);
    EXPECT_EQ(curve.segments[0].y1(), 10);
}

TEST(RingOperations, FlatteningTurnsCurvesIntoAJoinedChainOfShortLines) {
    ContourNode c = curveLoop({0, 0}, {0, 30}, {30, 30}, {30, 0});
    ContourNode lines = polyline({{0, 0}, {3, 4}});
    ContourNode linesBefore = lines;
    flattenContour(c, 2);
    flattenContour(lines, 2);
    EXPECT_EQ(lines, linesBefore);

    EXPECT_EQ(c.kind(), ContourNode::kKindLines);
    ASSERT_GT(c.segments.size(), 10u);
    EXPECT_EQ(c.segments.front().x0(), 0);
    EXPECT_EQ(c.segments.front().y0(), 0);
    for (size_t i = 0; i < c.segments.size(); ++i) {
        const auto& s = c.segments[i];
        const auto& n = c.segments[(i + 1) % c.segments.size()];
        EXPECT_EQ(s.kind(), SegmentNode::kLine);
        EXPECT_EQ(s.x1(), n.x0());
        EXPECT_EQ(s.y1(), n.y0());
        if (i + 1 < c.segments.size()) { // the closing line is the contour's own
            EXPECT_LE(std::hypot(s.x1() - s.x0(), s.y1() - s.y0()), 2 + 1e-9);
        }
    }
}

TEST(RingOperations, ACurvePairWithCoincidentControlsIsOneLine) {
    ContourNode c;
    c.segments.push_back(SegmentNode::make(SegmentNode::kCurveStart, 0, 0, 0, 0));
    c.segments.push_back(SegmentNode::make(SegmentNode::kCurveEnd, 50, 0, 50, 0));
    c.setKind(ContourNode::kKindCurves);
    flattenContour(c, 2);
    ASSERT_EQ(c.segments.size(), 1u);
    EXPECT_EQ(c.segments[0].x1(), 50);
}

// The import weighs a drawing's curves before flattening them: the count is
// what the flattened copy then holds, and the copy holds no spare room.
TEST(RingOperations, CurveSectionsAreCountedAsTheFlattenedCopyMakesThem) {
    ContourNode straightPair;
    straightPair.segments.push_back(SegmentNode::make(SegmentNode::kCurveStart, 0, 0, 0, 0));
    straightPair.segments.push_back(SegmentNode::make(SegmentNode::kCurveEnd, 50, 0, 50, 0));
    straightPair.setKind(ContourNode::kKindCurves);
    PieceRing ring = {squarePiece("sq", 40),
                      piece("two", {layer(1, {curveLoop({0, 0}, {0, 300}, {300, 300}, {300, 0}),
                                              straightPair, polyline({{0, 0}, {9, 9}})})})};
    size_t sections = 0;
    for (const PieceNode& p : flattenedCopy(ring, 2))
        for (const LayerNode& l : p.layers)
            for (const ContourNode& c : l.contours) {
                EXPECT_EQ(c.segments.capacity(), c.segments.size());
                sections += c.segments.size();
            }
    // Every line stays one segment: the square's four, the loops' closing
    // lines and the loose line.
    sections -= 4 + 2 + 1;
    EXPECT_GT(sections, 150u);
    EXPECT_EQ(curveSectionCount(ring, 2), sections);
    // Counting stops soon after the limit it is given.
    const size_t stopped = curveSectionCount(ring, 2, 20);
    EXPECT_GT(stopped, 20u);
    EXPECT_LT(stopped, sections);
}

TEST(RingOperations, BoundsStoreContourBoxesAndScaleOffsetMovesBoth) {
    PieceNode p = squarePiece("sq", 40);
    p.layers[0].contours.emplace_back(); // no segments: keeps its box
    p.layers[0].contours.back().setBox(-7, -7, -7, -7);
    Bounds b = pieceBounds(p);
    EXPECT_FALSE(b.empty);
    EXPECT_EQ(b.minX, 0);
    EXPECT_EQ(b.maxX, 40);
    const auto& inner = p.layers[1].contours[0];
    // The box of the drawn curve: it rises to 5 + 0.75 * 15, short of its
    // control points at 20.
    EXPECT_EQ(inner.minX(), 5);
    EXPECT_EQ(inner.maxY(), 16.25);
    EXPECT_EQ(p.layers[0].contours.back().minX(), -7);

    scaleOffset(p.layers, 2, -1, 100, 50);
    EXPECT_EQ(inner.minX(), 110);
    EXPECT_EQ(inner.maxY(), 33.75);
    const auto& s = p.layers[0].contours[0].segments[1]; // (40,0) -> (40,40)
    EXPECT_EQ(s.x0(), 180);
    EXPECT_EQ(s.y0(), 50);
    EXPECT_EQ(s.y1(), 10);

    PieceNode empty;
    EXPECT_TRUE(pieceBounds(empty).empty);
}

TEST(RingOperations, RemovePieceReportsEmptyAndFirst) {
    PieceRing ring{squarePiece("a"), squarePiece("b")};
    RemovedPiece r = removePiece(ring, 1);
    EXPECT_FALSE(r.ringEmpty);
    EXPECT_FALSE(r.wasFirst);
    EXPECT_EQ(ring[0].name(), "a");
    r = removePiece(ring, 5);
    EXPECT_FALSE(r.ringEmpty || r.wasFirst);
    r = removePiece(ring, 0);
    EXPECT_TRUE(r.ringEmpty);
    EXPECT_TRUE(r.wasFirst);
}

TEST(RingOperations, MarkingLayersAreRemovedFromACopy) {
    auto l = [](uint16_t ord) { return layer(ord, {polyline({{0, 0}, {1, 1}})}); };
    PieceRing ring{piece("marks", {l(9), l(8)}),           // only the two marker layers
                   piece("cut", {l(1), l(8), l(2), l(8)}), // loses the first 8 only
                   piece("plain", {l(1)})};
    std::vector<size_t> kept;
    PieceRing without8 = withoutMarkingLayer(ring, 8, &kept);
    EXPECT_EQ(ring.size(), 3u); // the source is untouched
    ASSERT_EQ(without8.size(), 2u);
    EXPECT_EQ(kept, (std::vector<size_t>{1, 2}));
    ASSERT_EQ(without8[0].layers.size(), 3u);
    EXPECT_EQ(without8[0].layers[0].ordinal(), 1);
    EXPECT_EQ(without8[0].layers[1].ordinal(), 2);
    EXPECT_EQ(without8[0].layers[2].ordinal(), 8);
    EXPECT_EQ(without8[1], ring[2]);
}

} // namespace
} // namespace plaquet
