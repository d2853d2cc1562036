// Used length and utilisation of placed layouts whose figures are known by
// hand; the exact areas of lines and cubic curves.
#include "io/core/MaterialUse.h"
#include "LayoutOutputFixtures.h"

#include <gtest/gtest.h>

using namespace plaquet;
using namespace plaquet::test;

namespace {

struct UseCase {
    const char* name;
    Project project;
    double usedLength, area, percent; // work height 900 mm
};

PieceNode holedPlate() {
    // 100 x 100 outline, a 20 x 20 inner cut-out, a round hole, an open inner
    // line and a text contour: only the outline counts.
    ContourNode text = rectContour(40, 40, 10, 5);
    text.setMark(1.0);
    return piece("plate", {layer(1, {rectContour(0, 0, 100, 100)}, 255),
                           layer(2,
                                 {rectContour(10, 10, 20, 20), circleContour(70, 70, 2),
                                  polyline({{5, 90}, {95, 90}})},
                                 8012577),
                           layer(3, {text}, 0)});
}

PieceNode twoIslands() {
    return piece("pair", {layer(1, {rectContour(0, 0, 30, 10), rectContour(50, 0, 10, 10)})});
}

} // namespace

TEST(MaterialUse, PlacedPiecesGiveTheFiguresWorkedOutByHand) {
    const double p5 = 100.0 * 5000 / (100 * 900);
    std::vector<UseCase> cases;
    cases.push_back({"nothing placed", placedProject({}), 0, 0, 0});
    cases.push_back({"one rectangle at the left edge",
                     placedProject({{rectPiece("a", 100, 50), "a", 0, 0}}), 100, 5000, p5});
    cases.push_back({"two rectangles, the right-most decides the length",
                     placedProject({{rectPiece("a", 100, 50), "a", 0, 0},
                                    {rectPiece("b", 200, 100), "b", 300, 400}}),
                     500, 25000, 100.0 * 25000 / (500 * 900)});
    cases.push_back({"a piece away from the left edge still counts from it",
                     placedProject({{rectPiece("a", 100, 90), "a", 200, 0}}), 300, 9000,
                     100.0 * 9000 / (300 * 900)});
    cases.push_back({"holes, inner lines and text add nothing and take nothing",
                     placedProject({{holedPlate(), "plate", 0, 0}}), 100, 10000,
                     100.0 * 10000 / (100 * 900)});
    cases.push_back({"every outer contour of a piece counts",
                     placedProject({{twoIslands(), "pair", 10, 10}}), 70, 400,
                     100.0 * 400 / (70 * 900)});
    cases.push_back({"a full strip is 100 percent",
                     placedProject({{rectPiece("a", 50, 900), "a", 0, 0}}), 50, 45000, 100});
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialUse use = materialUse(c.project, 900);
        EXPECT_EQ(use.placed, c.project.placed.size());
        EXPECT_NEAR(use.usedLengthMm, c.usedLength, 1e-9);
        EXPECT_NEAR(use.pieceAreaMm2, c.area, 1e-6);
        EXPECT_NEAR(use.utilisationPercent, c.percent, 1e-9);
    }
}

TEST(MaterialUse, MarkerLayersOfACuttingLayoutAreNoMaterial) {
    Project p = placedProject({{piece("cut", {layer(1, {rectContour(0, 0, 100, 50)}),
                                              layer(8, {rectContour(200, 0, 300, 50)})}),
                                "cut", 0, 0}});
    EXPECT_NEAR(materialUse(p, 900).pieceAreaMm2, 100 * 50 + 300 * 50, 1e-6);
    p.layoutHasMarkingLayers = true;
    EXPECT_NEAR(materialUse(p, 900).pieceAreaMm2, 100 * 50, 1e-6);
}

TEST(MaterialUse, AreasOfCurvesAreExactAndIndependentOfDirection) {
    // Under the cubic (0,0) (0,h) (w,h) (w,0): 18 w h * integral t^2 (1-t)^2 = 0.6 w h.
    ContourNode bump = curveLoop({0, 0}, {0, 30}, {40, 30}, {40, 0});
    EXPECT_NEAR(std::fabs(contourArea(bump)), 0.6 * 40 * 30, 1e-9);
    ContourNode square = rectContour(0, 0, 10, 10);
    ContourNode reversed = polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, true);
    EXPECT_NEAR(contourArea(square), -contourArea(reversed), 1e-12);
    EXPECT_NEAR(std::fabs(contourArea(square)), 100, 1e-12);
    // An outline left open by less than a millimetre is closed by its last edge.
    ContourNode open = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.5}}, false);
    EXPECT_TRUE(closedForLayout(open));
    EXPECT_NEAR(std::fabs(contourArea(open)), 100, 1e-12);
}

TEST(MaterialUse, StatusTextShowsOneDecimal) {
    MaterialUse use;
    use.usedLengthMm = 1234.56;
    use.utilisationPercent = 78.94;
    EXPECT_EQ(formatMaterialUse(use, "Used", "Utilisation"), "Used 1234.6 mm  Utilisation 78.9%");
}

// On a hide the pieces are measured against the hide less its holes and
// defect zones (overlapping defects and the parts outside the hide counted
// once or not at all); grade zones take nothing away.
TEST(MaterialUse, OnAHideTheUsableHideIsTheMeasure) {
    Project p = placedProject({{rectPiece("a", 100, 50), "a", 0, 0}});
    auto square = [](double x0, double y0, double x1, double y1) {
        return RingMm{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    p.leather.hide.outline = square(0, 0, 400, 200);                 // 80000
    p.leather.hide.holes = {square(300, 100, 320, 120)};              // -400
    p.leather.zones = {{ZoneKind::Defect, square(10, 100, 60, 150)},  // -2500
                       {ZoneKind::Defect, square(40, 100, 70, 150)},  // -500 more (overlap)
                       {ZoneKind::Defect, square(390, 0, 450, 10)},   // -100 (the part inside)
                       {ZoneKind::GradeC, square(100, 0, 200, 100)}}; // nothing
    const double usable = 80000 - 400 - 2500 - 500 - 100;
    const MaterialUse use = materialUse(p, 900);
    EXPECT_TRUE(use.onHide);
    EXPECT_NEAR(use.usableHideMm2, usable, 1.0);
    EXPECT_NEAR(use.hideUtilisationPercent, 100.0 * 5000 / usable, 0.01);
    EXPECT_NEAR(use.utilisationPercent, 100.0 * 5000 / (100 * 900), 1e-9) << "the strip figure stays";
    EXPECT_EQ(formatMaterialUse(use, "Used", "Utilisation", "Hide"),
              "Used 100.0 mm  Utilisation 5.6%  Hide 6.5%");
    EXPECT_FALSE(materialUse(placedProject({}), 900).onHide);
}
