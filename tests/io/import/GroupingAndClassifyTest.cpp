// Containment grouping and geometric classification.
#include "libs/groupcalc/GroupCalc.h"
#include "libs/pieceproc/PieceProc.h"

#include "../../model/RingFixtures.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace plaquet;
using namespace plaquet::test;

namespace {

// A closed square made of five points, with the first repeated at the end.
ContourNode square(double x, double y, double side) {
    return polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}, true);
}

// A circle as four quarter Beziers.
ContourNode circle(double cx, double cy, double r) {
    // 0.5522847498·r is the usual control-point distance for a cubic Bezier that approximates a
    // quarter circle.
    const double k = 0.5522847498 * r;
    ContourNode c;
    // Quarter points at 0, 90, 180 and 270 degrees, each with its tangent pointing
    // counterclockwise.
    Pt p[4] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    Pt t[4] = {{0, k}, {-k, 0}, {0, -k}, {k, 0}};
    for (int i = 0; i < 4; ++i) {
        Pt a = p[i], b = p[(i + 1) % 4];
        Pt ta = t[i], tb = t[(i + 1) % 4];
        // Each quarter is two segments: a curve start holding point a and control a + ta, then a
        // curve end holding control b − tb and point b.
        c.segments.push_back(SegmentNode::make(SegmentNode::kCurveStart, a.first, a.second,
                                               a.first + ta.first, a.second + ta.second));
        c.segments.push_back(SegmentNode::make(SegmentNode::kCurveEnd, b.first - tb.first,
                                               b.second - tb.second, b.first, b.second));
    }
    c.setClosed(1);
    c.setKind(ContourNode::kKindCurves);
    return c;
}

}  // namespace

TEST(GroupCalc, OutermostContoursCollectWhatLiesInside) {
    std::vector<ContourNode> contours = {
        square(5, 5, 10),                          // 0 inside piece A
        polyline({{200, 0}, {210, 0}}),            // 1 loose line outside everything
        square(0, 0, 100),                         // 2 piece A
        square(150, 0, 40),                        // 3 piece B
        polyline({{160, 10}, {170, 20}}),          // 4 open line inside B
        polyline({{90, 50}, {120, 50}}),           // 5 crosses A's edge: not inside
        square(20, 20, 10),                        // 6 inside A
    };
    for (size_t i = 0; i < contours.size(); ++i)
        groupcalc::setCarriedIndex(contours[i], static_cast<double>(i) + 0.001);
    // groupShapes reorders the contours in place and marks where each group begins.
    groupcalc::groupShapes(contours);

    std::vector<std::vector<int>> groups;
    // Walks the result in its new order, opening a new group at each start mark; groups.back()
    // requires the first contour to be a start.
    for (const auto& c : contours) {
        if (groupcalc::isGroupStart(c))
            groups.emplace_back();
        groups.back().push_back(static_cast<int>(groupcalc::carriedIndex(c)));
    }
    std::vector<std::vector<int>> expected = {{0, 2, 6}, {1}, {3, 4}, {5}};
    EXPECT_EQ(groups, expected);
}

TEST(PieceProc, HoleClassesByDiameter) {
    struct Case {
        double d;
        int cls;
    } cases[] = {{1.0, 1}, {2.5, 1}, {3.0, 2}, {6.0, 3}, {12.0, 4}, {25.0, 0}};
    for (const auto& c : cases) {
        auto d = pieceproc::roundDiameter(circle(50, 50, c.d / 2));
        ASSERT_TRUE(d) << c.d;
        // The Bezier circle is approximate, so the measured diameter only has to be within 1%.
        EXPECT_NEAR(*d, c.d, 0.01 * c.d);
        EXPECT_EQ(pieceproc::holeClass(*d), c.cls) << c.d;
    }
    EXPECT_FALSE(pieceproc::roundDiameter(square(0, 0, 5)));  // corners alone are equidistant
}

TEST(PieceProc, ClassifiesOutlineHolesTextAndInnerLines) {
    ContourNode text = square(30, 30, 5);
    // The mark sends this square to the text layer rather than the inner lines.
    text.setMark(1.0);
    PieceNode p = piece("vamp", {layer(1, {circle(20, 20, 1.5), square(0, 0, 100)}, 7),
                                 layer(2, {polyline({{10, 80}, {90, 80}}), text}, 8)});
    p.layers[0].text = "vamp#38";
    pieceproc::Colors colors;
    auto out = pieceproc::classify({p}, colors, true, true);
    ASSERT_TRUE(out);
    const auto& layers = out->front().layers;
    // classify splits the input into outline, inner lines, text and holes, giving each its own
    // layer and colour.
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].color(), colors.outer);
    EXPECT_EQ(layers[0].contours.size(), 1u);
    EXPECT_EQ(layers[1].color(), colors.inner);
    EXPECT_EQ(layers[2].color(), colors.text);
    EXPECT_EQ(layers[3].color(), colors.hole[1]);  // 3 mm
    EXPECT_EQ(layers[0].text, "vamp#38");
    EXPECT_EQ(out->front().name(), "vamp");
    // With both flags false, classify returns no result.
    EXPECT_FALSE(pieceproc::classify({p}, colors, false, false));
}
