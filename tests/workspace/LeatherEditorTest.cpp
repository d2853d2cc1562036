// Edits of the hide and zones: drawing by clicks (double click closes,
// Escape cancels), kinds, deletion, outline points, piece grades, and undo
// of each, with placement following every change.
#include "LayoutFixture.h"
#include "workspace/core/LeatherEditor.h"

#include <gtest/gtest.h>

namespace plaquet::test {
namespace {

RingMm square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct EditorFixture : LayoutFixture {
    LeatherEditor editor;
    int changes = 0;
    EditorFixture()
        : LayoutFixture({{{rect(40, 40)}}}), editor(project.leather, [this] {
              ++changes;
              ws.leatherChanged();
          }) {}
    /// Lets go of the current piece and takes the placed one at (x, y) off.
    void takeBack(double x, double y) {
        ws.rightDoubleClick({int(x), int(y)});
        rightClick(x, y);
        ASSERT_TRUE(project.placed.empty());
    }
    void drawZone(ZoneKind kind, const RingMm& points) {
        editor.beginZone(kind);
        for (const PointMm& p : points)
            editor.addZonePoint(p);
        editor.addZonePoint(points.back()); // the double click's second press
        editor.closeZone();
    }
};

TEST(LeatherEditor, ZonesDrawnByClicksAndUndone) {
    EditorFixture f;
    f.drawZone(ZoneKind::Defect, square(100, 100, 200, 200));
    ASSERT_EQ(f.project.leather.zones.size(), 1u);
    EXPECT_EQ(f.project.leather.zones[0].outline, square(100, 100, 200, 200));
    EXPECT_EQ(f.editor.mode(), LeatherEditor::Mode::Idle);
    EXPECT_FALSE(f.drop(150, 150, 0)) << "a defect refuses the piece at once";

    // Escape drops the zone being drawn and nothing else.
    f.editor.beginZone(ZoneKind::GradeB);
    f.editor.addZonePoint({300, 300});
    f.editor.addZonePoint({400, 300});
    f.editor.cancelZone();
    EXPECT_EQ(f.project.leather.zones.size(), 1u);
    // Two points do not make a zone; neither do three in a line.
    f.drawZone(ZoneKind::GradeA, {{0, 0}, {10, 0}});
    f.drawZone(ZoneKind::GradeA, {{0, 0}, {10, 0}, {20, 0}});
    EXPECT_EQ(f.project.leather.zones.size(), 1u);
    EXPECT_EQ(f.editor.undoSteps(), 1u);

    // Kind change and deletion, each undone in turn.
    const LeatherHide drawn = f.project.leather;
    EXPECT_EQ(f.editor.zoneAt({150, 150}), 0);
    EXPECT_EQ(f.editor.zoneAt({250, 150}), -1);
    ASSERT_TRUE(f.editor.setZoneKind(0, ZoneKind::GradeC));
    ASSERT_TRUE(f.editor.deleteZone(0));
    EXPECT_TRUE(f.drop(150, 150, 0));
    f.takeBack(150, 150);
    ASSERT_TRUE(f.editor.undo());
    EXPECT_EQ(f.project.leather.zones[0].kind, ZoneKind::GradeC);
    ASSERT_TRUE(f.editor.undo());
    EXPECT_EQ(f.project.leather, drawn) << "undo restores the zone as drawn";
    EXPECT_FALSE(f.drop(150, 150, 0));
    ASSERT_TRUE(f.editor.undo());
    EXPECT_TRUE(f.project.leather.zones.empty());
    EXPECT_FALSE(f.editor.undo());
}

TEST(LeatherEditor, UndoWhileDrawingTakesBackPointsFirst) {
    EditorFixture f;
    f.editor.beginZone(ZoneKind::Defect);
    f.editor.addZonePoint({0, 0});
    f.editor.addZonePoint({10, 0});
    EXPECT_TRUE(f.editor.undo());
    EXPECT_EQ(f.editor.draft().size(), 1u);
    f.editor.addZonePoint({10, 10});
    f.editor.addZonePoint({0, 10});
    EXPECT_TRUE(f.editor.closeZone());
    EXPECT_EQ(f.project.leather.zones[0].outline, (RingMm{{0, 0}, {10, 10}, {0, 10}}));
}

TEST(LeatherEditor, OutlinePointsMoveAsOneStep) {
    EditorFixture f;
    f.editor.setHide({square(0, 0, 1000, 800), {square(400, 400, 450, 450)}});
    EXPECT_TRUE(f.drop(500, 100, 0));
    f.takeBack(500, 100);
    const LeatherHide before = f.project.leather;
    // A press and release on a point without a move leaves nothing to undo.
    ASSERT_TRUE(f.editor.beginMovePoint({998, 3}, 5));
    f.editor.endMovePoint();
    EXPECT_EQ(f.editor.undoSteps(), 1u);
    EXPECT_FALSE(f.editor.beginMovePoint({980, 20}, 5)) << "no point within reach";
    // The hide's top-right corner dragged in: the piece there is refused.
    ASSERT_TRUE(f.editor.beginMovePoint({1001, -2}, 5));
    f.editor.movePointTo({700, 100});
    f.editor.movePointTo({400, 200});
    f.editor.endMovePoint();
    EXPECT_EQ(f.project.leather.hide.outline[1], (PointMm{400, 200}));
    EXPECT_FALSE(f.drop(500, 100, 0));
    // A hole's point.
    ASSERT_TRUE(f.editor.beginMovePoint({451, 451}, 5));
    f.editor.movePointTo({460, 470});
    f.editor.endMovePoint();
    EXPECT_EQ(f.project.leather.hide.holes[0][2], (PointMm{460, 470}));
    ASSERT_TRUE(f.editor.undo());
    ASSERT_TRUE(f.editor.undo());
    EXPECT_EQ(f.project.leather, before);
    EXPECT_TRUE(f.drop(500, 100, 0));
}

TEST(LeatherEditor, PieceGradeIsUndoable) {
    EditorFixture f;
    f.drawZone(ZoneKind::GradeC, square(100, 100, 200, 200));
    f.editor.setPieceGrade(0, 0, AcceptedGrade::AOrB);
    EXPECT_FALSE(f.drop(150, 150, 0));
    ASSERT_TRUE(f.editor.undo());
    EXPECT_EQ(f.project.leather.grade(0, 0), AcceptedGrade::Any);
    EXPECT_TRUE(f.drop(150, 150, 0));
}

} // namespace
} // namespace plaquet::test
