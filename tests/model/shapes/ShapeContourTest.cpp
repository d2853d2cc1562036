// Contour <-> shape conversions and the merge of a piece's layers.
#include "model/shapes/ShapeContour.h"
#include "ShapeFixtures.h"
#include "model/shapes/ConnectedLineMerge.h"

#include <gtest/gtest.h>

using namespace plaquet;
using test::describe;

namespace {

// Kind 0 is a plain line. Kinds 1 and 2 are the two halves of one Bezier. A kind-1 segment runs
// from the curve's start to its first control, and a kind-2 segment runs from its second control
// to its end. For example, seg(1, 10,0, 15,5) followed by seg(2, 15,10, 10,10) reads back as
// "b15,5 b15,10 b10,10".
SegmentNode seg(int16_t kind, double x0, double y0, double x1, double y1) {
    return SegmentNode::make(kind, x0, y0, x1, y1);
}
SegmentNode line(double x0, double y0, double x1, double y1) {
    return seg(0, x0, y0, x1, y1);
}
// A straight line inside a curved contour: two single-point halves.
std::vector<SegmentNode> linePair(double x0, double y0, double x1, double y1) {
    // Both halves are single points. The kind-1 half sits at the line's start and the kind-2 half
    // at its end, so inside a curved contour the pair is read as a straight line from (x0,y0) to
    // (x1,y1).
    return {seg(1, x0, y0, x0, y0), seg(2, x1, y1, x1, y1)};
}
// Joins the parts in the order given, so a point pair can sit in front of real curve halves.
std::vector<SegmentNode> cat(std::initializer_list<std::vector<SegmentNode>> parts) {
    std::vector<SegmentNode> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Prints "kind:x0,y0-x1,y1" with %g and single spaces between segments. A 0.0009 offset therefore
// prints as "0.0009" and whole numbers print with no decimals.
std::string describe(const std::vector<SegmentNode>& segs) {
    std::string out;
    for (const SegmentNode& s : segs) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s%d:%g,%g-%g,%g", out.empty() ? "" : " ", s.kind(), s.x0(),
                      s.y0(), s.x1(), s.y1());
        out += buf;
    }
    return out;
}

} // namespace

TEST(ShapeContour, ContoursBecomePathsAndComeBack) {
    struct Case {
        const char* name;
        std::vector<SegmentNode> in;
        std::string path;
        // Used where decomposing the path adds segments (a closing line or a bridge over a gap) or
        // turns a lone curve half into lines.
        std::string back; // segments after the round trip; "" = same as in
    };
    // The closing tolerance lies between 0.0009 and 0.001. A gap of 0.0009 closes the figure and
    // gets an explicit closing line back to 0,0 on the way back, while a gap of 0.001 stays open.
    // The gap from 1,0 to 2,0 becomes its own line segment in the round trip.
    const Case cases[] = {
        {"open lines", {line(0, 0, 10, 0), line(10, 0, 10, 10)}, "0,0 10,0 10,10", ""},
        {"closed square",
         {line(0, 0, 4, 0), line(4, 0, 4, 4), line(4, 4, 0, 4), line(0, 4, 0, 0)},
         "0,0 4,0 4,4 0,4 0,0 z",
         ""},
        {"ends 0.0009 apart close",
         {line(0, 0, 4, 0), line(4, 0, 4, 4), line(4, 4, 0.0009, 0.0009)},
         "0,0 4,0 4,4 0.0009,0.0009 z",
         "0:0,0-4,0 0:4,0-4,4 0:4,4-0.0009,0.0009 0:0.0009,0.0009-0,0"},
        {"ends 0.001 apart stay open",
         {line(0, 0, 4, 0), line(4, 0, 4, 4), line(4, 4, 0.001, 0.001)},
         "0,0 4,0 4,4 0.001,0.001",
         ""},
        {"one segment never closes", {line(2, 2, 2, 2.0005)}, "2,2 2,2.0005", ""},
        {"curve with lines stored as point pairs",
         cat({linePair(0, 0, 10, 0), {seg(1, 10, 0, 15, 5), seg(2, 15, 10, 10, 10)}}),
         "0,0 10,0 b15,5 b15,10 b10,10", ""},
        {"half a curve alone is kept as a line",
         {seg(1, 0, 0, 3, 3), line(3, 3, 6, 0)},
         "0,0 3,3 6,0",
         "0:0,0-3,3 0:3,3-6,0"},
        {"gap between segments is bridged",
         {line(0, 0, 1, 0), line(2, 0, 3, 0)},
         "0,0 1,0 2,0 3,0",
         "0:0,0-1,0 0:1,0-2,0 0:2,0-3,0"},
    };
    for (const Case& c : cases) {
        // The colour 7 must reach both GetColor() and colorKey.
        auto shape = shapeFromContour(7, c.in);
        ASSERT_TRUE(shape) << c.name;
        EXPECT_EQ(shape->GetColor(), 7u);
        EXPECT_EQ(shape->colorKey, 7u);
        EXPECT_EQ(describe(shape->path()), c.path) << c.name;
        EXPECT_EQ(describe(decomposeShape(shape->path()).segments),
                  c.back.empty() ? describe(c.in) : c.back)
            << c.name;
    }
    // With no segments, no shape is made.
    EXPECT_FALSE(shapeFromContour(0, {}));
}

TEST(ShapeContour, ClosingSeamInCurvedPaths) {
    // Lines only: any gap to the figure start gets a closing line.
    ShapePath lines = test::polyline({{0, 0}, {5, 0}, {5, 5}, {0.004f, 0}});
    // Because this path has no curves, even the 0.004 gap to the figure start gets its own closing
    // line, 5,5 → 0.004,0 → 0,0.
    lines.closeFigure();
    DecomposedShape d = decomposeShape(lines);
    EXPECT_FALSE(d.hasCurves);
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(describe(d.segments), "0:0,0-5,0 0:5,0-5,5 0:5,5-0.004,0 0:0.004,0-0,0");

    // With a curve a gap under 0.01 moves the last end onto the first start;
    // a larger one gets a closing line as a point pair.
    struct Case {
        float gap;
        std::string expected;
    };
    // At 0.004 the curve's end is moved from 0.004,0 onto 0,0 and no segment is added. At 0.02 the
    // end stays where it is, and a closing point pair, 0.02,0 then 0,0, follows.
    const Case cases[] = {
        {0.004f, "1:0,0-0,0 2:5,0-5,0 1:5,0-8,3 2:8,6-0,0"},
        {0.02f, "1:0,0-0,0 2:5,0-5,0 1:5,0-8,3 2:8,6-0.02,0 1:0.02,0-0.02,0 2:0,0-0,0"},
    };
    for (const Case& c : cases) {
        ShapePath p = test::polyline({{0, 0}, {5, 0}});
        // The arguments are start, first control, second control and end. The curve's end lands
        // c.gap away from the figure start at 0,0.
        p.addBezier({5, 0}, {8, 3}, {8, 6}, {c.gap, 0});
        p.closeFigure();
        d = decomposeShape(p);
        EXPECT_TRUE(d.hasCurves && d.closed);
        EXPECT_EQ(describe(d.segments), c.expected) << c.gap;
    }
    // The seam rule keeps a trailing point-pair line a line.
    ShapePath p;
    p.addBezier({0, 0}, {3, -3}, {6, -3}, {9, 0});
    // The 0.005 gap is under 0.01, so the end snaps onto 0,0 as in the curve case. Both halves of
    // the line stay single points: 9,0 and 0,0.
    p.addLine({9, 0}, {0.005f, 0});
    p.closeFigure();
    EXPECT_EQ(describe(decomposeShape(p).segments), "1:0,0-3,-3 2:6,-3-9,0 1:9,0-9,0 2:0,0-0,0");

    // A closed round of four curves (a punched hole, of which a drawing has
    // thousands) is made at its size, with no room to spare.
    ShapePath round;
    // The four quarter arcs use control points at 0.55 of the radius. Each arc decomposes into two
    // segments, one of kind 1 and one of kind 2.
    round.addBezier({1, 0}, {1, 0.55f}, {0.55f, 1}, {0, 1});
    round.addBezier({0, 1}, {-0.55f, 1}, {-1, 0.55f}, {-1, 0});
    round.addBezier({-1, 0}, {-1, -0.55f}, {-0.55f, -1}, {0, -1});
    round.addBezier({0, -1}, {0.55f, -1}, {1, -0.55f}, {1, 0});
    round.closeFigure();
    d = decomposeShape(round);
    EXPECT_EQ(d.segments.size(), 8u);
    // A capacity of exactly 8 shows that the segment vector is sized once for the whole path and
    // never grows.
    EXPECT_EQ(d.segments.capacity(), 8u);
}

TEST(ConnectedLineMerge, LayersAreRegroupedByColour) {
    std::vector<LayerNode> layers(3);
    layers[0].setOrdinal(4);
    layers[0].setColor(0x0000ff);
    layers[0].text = "piece text";
    layers[0].contours.resize(2);
    layers[0].contours[0].segments = {line(0, -1, 10, 0)};
    // Start and end are the same point, so the contour has no length.
    layers[0].contours[1].segments = {line(20, 20, 20, 20)}; // dropped
    layers[1].setOrdinal(2);
    layers[1].setColor(0x00ff00);
    layers[1].contours.resize(2);
    layers[1].contours[0].segments = {line(50, 50, 60, 50), line(60, 50, 60, 60)};
    layers[1].contours[0].setMark(1.0);
    // Only a point pair, with no real curve, is in this contour.
    layers[1].contours[1].segments = cat({linePair(0, 30, 5, 30)});
    layers[2].setOrdinal(9);
    layers[2].setColor(0x0000ff); // same colour as the first layer
    layers[2].contours.resize(1);
    // This line starts at 10,0, where layer 0's first line ends, so the two join across layers.
    layers[2].contours[0].segments = {line(10, 0, 10, 10)};

    // 0.1 is the distance within which line ends count as connected. The result has one layer per
    // colour.
    const std::vector<LayerNode> out = mergeConnectedLines(layers, 0.1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].color(), 0x0000ffu);
    // The input ordinals 4, 2 and 9 are not kept: the two output layers are numbered 0 and 1.
    EXPECT_EQ(out[0].ordinal(), 0);
    EXPECT_EQ(out[0].text, "piece text");
    ASSERT_EQ(out[0].contours.size(), 1u);
    // The blue contour from layer 0 and the one from layer 2 are joined at 10,0. The degenerate
    // contour is gone, which leaves one contour.
    EXPECT_EQ(describe(out[0].contours[0].segments), "0:0,-1-10,0 0:10,0-10,10");
    EXPECT_EQ(out[0].contours[0].maxY(), 10);

    EXPECT_EQ(out[1].color(), 0x00ff00u);
    EXPECT_EQ(out[1].ordinal(), 1);
    EXPECT_EQ(out[1].text, "");
    ASSERT_EQ(out[1].contours.size(), 2u);
    // A mark set on an input contour survives the merge. A contour without one reads 0.0.
    EXPECT_EQ(out[1].contours[0].mark(), 1.0);
    EXPECT_EQ(out[1].contours[1].mark(), 0.0);
    // A point-pair line with no real curve comes back as a plain line.
    EXPECT_EQ(out[1].contours[1].kind(), ContourNode::kKindLines);
    EXPECT_EQ(describe(out[1].contours[1].segments), "0:0,30-5,30");

    // No layers give no output.
    EXPECT_TRUE(mergeConnectedLines({}, 0.1).empty());
}
