// Point editing: deletion rules, selection and insertion on contours.
#include "model/shapes/ShapePointEditor.h"
#include "ShapeFixtures.h"
#include "model/shapes/ShapeContour.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace plaquet;
using test::describe;

namespace {

// Parses the notation of describe(): "x,y" line point (start when first),
// "bx,y" Bezier point, "mx,y" start of a later figure, "z" closes.
ShapePath parse(const std::string& text) {
    // Reads the notation that describe() writes, so the deletion cases can be written as the path
    // they expect.
    ShapePath p;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        // "z" closes the current figure. The next figure has to be written with an "m" start.
        if (tok == "z") {
            p.closeFigure();
            continue;
        }
        // An unprefixed token is the start point only when the path is still empty; otherwise it
        // is a line point.
        uint8_t type = p.empty() ? ShapePath::kStart : ShapePath::kLine;
        if (tok[0] == 'b' || tok[0] == 'm') {
            type = tok[0] == 'b' ? ShapePath::kBezier : ShapePath::kStart;
            tok.erase(0, 1);
        }
        const size_t comma = tok.find(',');
        // Splits at the first comma. The x and y values are parsed as floats to match PointF.
        p.append({std::stof(tok.substr(0, comma)), std::stof(tok.substr(comma + 1))}, type);
    }
    return p;
}

// Uses the same "kind:x0,y0-x1,y1" format as in the contour tests, so results can be compared as
// text.
std::string segments(const ContourNode& c) {
    std::string out;
    for (const SegmentNode& s : c.segments) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s%d:%g,%g-%g,%g", out.empty() ? "" : " ", s.kind(), s.x0(),
                      s.y0(), s.x1(), s.y1());
        out += buf;
    }
    return out;
}

// Walks 0,0 → side,0 → side,side → 0,side and back to 0,0 as four lines marked closed. Point
// indices 0 to 3 are the four corners in that order.
ContourNode square(double side) {
    ContourNode c;
    c.segments = {SegmentNode::line(0, 0, side, 0), SegmentNode::line(side, 0, side, side),
                  SegmentNode::line(side, side, 0, side), SegmentNode::line(0, side, 0, 0)};
    c.setClosed(1);
    return c;
}

} // namespace

TEST(ShapePointEditor, DeletionRules) {
    struct Case {
        const char* name;
        const char* path;
        std::vector<size_t> selected;
        // A refused deletion yields no path, which is compared as the text "refused".
        const char* expected; // nullptr: refused
    };
    // When the shared end 3,0 of two curves is deleted, the first curve's first control 1,1 and
    // the second curve's last control 5,-1 are kept. When the closed start 0,0 is deleted, the
    // last point 0,5 becomes the start. A deletion is refused if it leaves an open figure with
    // fewer than two points, or a single curve that can lose no end.
    const Case cases[] = {
        {"line point joins its neighbours", "0,0 5,0 5,5 0,5", {1}, "0,0 5,5 0,5"},
        {"several points, lowest first", "0,0 1,0 2,0 3,0 4,0", {1, 3}, "0,0 2,0 4,0"},
        {"two curves become one",
         "0,0 b1,1 b2,1 b3,0 b4,-1 b5,-1 b6,0",
         {3},
         "0,0 b1,1 b5,-1 b6,0"},
        {"curve then line: the curve ends at the line's end",
         "0,0 b1,1 b2,1 b3,0 9,0",
         {3},
         "0,0 b1,1 b2,1 b9,0"},
        {"open start before a line", "0,0 5,0 5,5", {0}, "5,0 5,5"},
        {"open start before a curve", "0,0 b1,1 b2,1 b3,0 9,0", {0}, "3,0 9,0"},
        {"open end of a line", "0,0 5,0 5,5", {2}, "0,0 5,0"},
        {"open end of a curve", "0,0 5,0 b6,1 b7,1 b8,0", {4}, "0,0 5,0"},
        {"closed last line point", "0,0 5,0 5,5 0,5 z", {3}, "0,0 5,0 5,5 z"},
        {"closed last curve end elsewhere moves onto the start",
         "0,0 5,0 b6,3 b3,6 b1,5 z",
         {4},
         "0,0 5,0 b6,3 b3,6 b0,0 z"},
        {"closed first point moves onto a distinct last",
         "0,0 5,0 5,5 0,5 z",
         {0},
         "0,5 5,0 5,5 0,5 z"},
        {"seam of lines: the corner goes", "0,0 5,0 5,5 0,5 0,0 z", {0, 4}, "0,5 5,0 5,5 0,5 z"},
        {"seam of two curves",
         "0,0 b1,-1 b2,-1 b3,0 5,5 b4,6 b1,6 b0,0 z",
         {0},
         "3,0 5,5 b4,6 b2,-1 b3,0 z"},
        {"seam of a closing curve and a line",
         "0,0 5,0 5,5 b4,6 b1,6 b0,0 z",
         {0},
         "5,0 5,5 b4,6 b1,6 b5,0 z"},
        {"last curve end on the seam",
         "0,0 5,0 5,5 b4,6 b1,6 b0,0 z",
         {5},
         "5,0 5,5 b4,6 b1,6 b5,0 z"},
        {"a later figure keeps its start", "0,0 5,0 m7,7 9,9 10,10", {2}, "0,0 5,0 m7,7 9,9 10,10"},
        {"two-point figure refused", "0,0 5,0", {1}, nullptr},
        {"all but one point refused", "0,0 5,0 5,5", {1, 2}, nullptr},
        {"curve-led open figure of four refused", "0,0 b1,1 b2,1 b3,0", {0}, nullptr},
    };
    for (const Case& c : cases) {
        const ShapePath in = parse(c.path);
        // Checks that the parser and describe() agree on the notation before the deletion is
        // judged.
        ASSERT_EQ(describe(in), c.path) << c.name; // the notation reads back
        // One flag per path point. Indices count control points too, as in "0,0 b1,1 b2,1 b3,0".
        std::vector<bool> flags(in.size(), false);
        for (size_t i : c.selected)
            flags[i] = true;
        const auto out = deletePoints(in, flags);
        EXPECT_EQ(out ? describe(*out) : "refused", c.expected ? c.expected : "refused") << c.name;
    }
}

TEST(ShapePointEditor, SelectThenDeleteOnAContour) {
    ShapePointEditor editor;
    ContourNode c = square(4);
    // The rectangle is x, y, width, height. The square spans 0..4, so 10..11 selects nothing and
    // returns -1; deleting with nothing selected returns 0.
    EXPECT_EQ(editor.selectInRect({10, 10, 1, 1}, c), -1);
    EXPECT_EQ(editor.deleteSelected(c), 0);

    // Edges of the rectangle count.
    ASSERT_EQ(editor.selectInRect({3, 3, 1, 1}, c), 1);
    // The rectangle 3..4 reaches the corner 4,4 only along its edge, which is enough to select it.
    ASSERT_EQ(editor.selection().size(), 1u);
    EXPECT_EQ(editor.selection()[0].index, 2u);
    EXPECT_EQ(editor.deleteSelected(c), 1);
    // Removing corner 4,4 joins 4,0 directly to 0,4.
    EXPECT_EQ(segments(c), "0:0,0-4,0 0:4,0-0,4 0:0,4-0,0");
    EXPECT_EQ(editor.deleteSelected(c), 0); // the selection is gone

    // Control points are never selected.
    ContourNode curve;
    curve.segments = {SegmentNode::make(1, 0, 0, 5, 5), SegmentNode::make(2, 6, 5, 10, 0)};
    // The rectangle 4..7 holds the controls 5,5 and 6,5 but neither end point, 0,0 or 10,0.
    EXPECT_EQ(editor.selectInRect({4, 4, 3, 3}, curve), -1);

    // A refused deletion leaves the contour as it was.
    ContourNode two;
    two.segments = {SegmentNode::line(0, 0, 5, 0), SegmentNode::line(5, 0, 5, 5)};
    const ContourNode before = two;
    ASSERT_EQ(editor.selectInRect({-1, -1, 10, 10}, two), 1);
    // All three points of the open two-line contour are selected.
    EXPECT_EQ(editor.selection().size(), 3u);
    // Deleting every point is refused, so the call reports 0 and the contour is unchanged.
    EXPECT_EQ(editor.deleteSelected(two), 0);
    EXPECT_EQ(two, before);
}

TEST(ShapePointEditor, InsertPointOnLinesAndCurves) {
    // View scale 0.1 mm per pixel: the 40 mm square spans 400 pixels.
    struct Case {
        const char* name;
        PointF qPx;
        int result;
        const char* expected;
    };
    // At 0.1 mm per pixel, 200,3 px is 20,0.3 mm, which inserts 20,0 on the top edge. 402,150 px
    // is 40.2,15 mm, which inserts 40,15 on the right edge. 200,-6 px is 0.6 mm off the edge and
    // misses.
    const Case cases[] = {
        {"top edge, 3 px off",
         {200, 3},
         1,
         "0:0,0-20,0 0:20,0-40,0 0:40,0-40,40 0:40,40-0,40 0:0,40-0,0"},
        {"vertical edge follows the mouse's y",
         {402, 150},
         1,
         "0:0,0-40,0 0:40,0-40,15 0:40,15-40,40 0:40,40-0,40 0:0,40-0,0"},
        {"6 px off misses", {200, -6}, 0, "0:0,0-40,0 0:40,0-40,40 0:40,40-0,40 0:0,40-0,0"},
    };
    for (const Case& c : cases) {
        std::vector<ContourNode> contours{square(40)};
        // insertPoint returns 1 when it inserts a point and 0 otherwise.
        EXPECT_EQ(insertPoint(contours, c.qPx, 0.1), c.result) << c.name;
        EXPECT_EQ(segments(contours[0]), c.expected) << c.name;
    }

    // A curve is split by de Casteljau near the mouse: two halves that meet
    // on the curve and keep the original shape.
    ContourNode curve;
    // The curve runs from 0,0 with controls 0,40 and 40,40 to 40,0. At t = 0.5: x = (3·40 + 40)/8
    // = 20 and y = (3·40 + 3·40)/8 = 30.
    curve.segments = {SegmentNode::make(1, 0, 0, 0, 40), SegmentNode::make(2, 40, 40, 40, 0)};
    // The empty first contour offers nothing to hit, so the edit lands in contour 1.
    std::vector<ContourNode> contours{ContourNode{}, curve};
    ASSERT_EQ(insertPoint(contours, {200, 300}, 0.1), 1); // t = 0.5 is (20, 30) mm
    const auto& s = contours[1].segments;
    // Four segments means two curves, each stored as a kind-1 half and a kind-2 half.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(contours[1].kind(), ContourNode::kKindCurves);
    // The split parameter is found near the mouse rather than exactly, hence the tolerance of 0.2
    // mm.
    EXPECT_NEAR(s[1].x1(), 20, 0.2);
    EXPECT_NEAR(s[1].y1(), 30, 0.2);
    EXPECT_EQ(s[2].x0(), s[1].x1());
    EXPECT_EQ(s[2].y0(), s[1].y1());
    EXPECT_EQ(s[3].x1(), 40);
    EXPECT_EQ(s[3].y1(), 0);
    // Control points of the halves lie on the original control polygon.
    EXPECT_EQ(s[0].x1(), 0);
    EXPECT_EQ(s[3].x0(), 40);

    std::vector<ContourNode> none{square(40)};
    // With a scale of 0 no pixel maps to a distance, and the call reports no insertion.
    EXPECT_EQ(insertPoint(none, {200, 3}, 0), 0); // no scale, no edit
}
