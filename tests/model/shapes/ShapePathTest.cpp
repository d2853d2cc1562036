// Path building, joining and reversal.
#include "model/shapes/ShapePath.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

using namespace plaquet;
using plaquet::test::describe;

TEST(ShapePath, LinesJoinAtEqualPointsAndBridgeGaps) {
    ShapePath p;
    p.addLine({0, 0}, {1, 0});
    p.addLine({1, 0}, {1, 1}); // shares the point: only the end is added
    p.addLine({2, 1}, {2, 2}); // gap: bridged by a line point
    EXPECT_EQ(describe(p), "0,0 1,0 1,1 2,1 2,2");
    p.closeFigure();
    p.addLine({5, 5}, {6, 5}); // after closing a new figure starts
    EXPECT_EQ(describe(p), "0,0 1,0 1,1 2,1 2,2 z m5,5 6,5");
    EXPECT_EQ(p.figures().size(), 2u);
}

TEST(ShapePath, ReverseKeepsSegmentTypesAndClosing) {
    ShapePath p;
    p.addLine({0, 0}, {1, 0});
    p.addBezier({1, 0}, {2, 1}, {3, 1}, {4, 0});
    p.addLine({4, 0}, {5, 0});
    ShapePath r = p;
    r.reverse();
    // The curve still runs between 4,0 and 1,0 with its controls swapped.
    EXPECT_EQ(describe(r), "5,0 4,0 b3,1 b2,1 b1,0 0,0");
    r.reverse();
    EXPECT_EQ(r, p);

    ShapePath closed = test::polyline({{0, 0}, {1, 0}, {1, 1}});
    closed.closeFigure();
    closed.addLine({7, 7}, {8, 8});
    closed.reverse();
    EXPECT_EQ(describe(closed), "1,1 1,0 0,0 z m8,8 7,7");
}

TEST(ShapePath, ConnectedAppendTurnsTheStartIntoALinePoint) {
    ShapePath a = test::polyline({{0, 0}, {1, 0}});
    ShapePath b;
    b.addBezier({1.05f, 0}, {2, 1}, {3, 1}, {4, 0});
    ShapePath joined = a;
    joined.addPath(b, true);
    EXPECT_EQ(describe(joined), "0,0 1,0 1.05,0 b2,1 b3,1 b4,0");
    ShapePath apart = a;
    apart.addPath(b, false);
    EXPECT_EQ(describe(apart), "0,0 1,0 m1.05,0 b2,1 b3,1 b4,0");
}
