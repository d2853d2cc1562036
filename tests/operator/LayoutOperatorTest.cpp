// Placing pieces on the canvas as the operator does: a piece picked in the
// library and clicked onto the table, a rubber band around pieces, the group
// moved with two clicks, a piece removed with the right button and brought
// back with Ctrl+Z.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "workspace/core/LayoutWorkspace.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"

#include <gtest/gtest.h>

namespace plaquet::op {
namespace {

const std::string kSample = PLAQUET_SOURCE_DIR "/resources/MorvanePlaquet/Samples/shoe_model.dxf";

QPoint at(CITSViewDlg* canvas, double xMm, double yMm) {
    const PointPx p = canvas->view().toPx({xMm, yMm});
    return {p.x, p.y};
}

double centreY(const PlacedPiece& p) {
    return (p.record.minY() + p.record.maxY()) / 2;
}

TEST(OperatorLayout, PlaceMoveAGroupAndUndoARemoval) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.importDrawing(kSample));
    CPlaquetDlg& main = program.window();
    CITSViewDlg* canvas = main.canvas();
    CGraphicLibDlg* library = main.library();
    const PlacedLayout& placed = main.project().placed;

    // Each piece picked in the library and clicked onto the table.
    const std::pair<int, QPointF> drops[] = {{0, {250, 200}}, {1, {650, 200}}};
    for (auto [column, where] : drops) {
        click(library->viewport(), program.libraryCell(0, column));
        ASSERT_FALSE(main.project().selection.none()) << "the library click took no piece";
        click(canvas, at(canvas, where.x(), where.y()));
    }
    ASSERT_EQ(placed.size(), 2u) << "the canvas clicks placed no piece";
    screenshot("two-placed");

    // Nothing in hand (right double click), then a rubber band around both.
    doubleClick(canvas, at(canvas, 900, 700), Qt::RightButton);
    ASSERT_TRUE(main.project().selection.none());
    press(canvas, at(canvas, 20, 20));
    move(canvas, at(canvas, 500, 200));
    move(canvas, at(canvas, 1000, 420));
    release(canvas, at(canvas, 1000, 420));
    ASSERT_EQ(canvas->workspace()->selection().size(), 2u) << "the rubber band selected nothing";
    screenshot("group-selected");

    // A click on the group picks it up, a click 400 mm lower puts it down.
    const double before[2] = {centreY(placed[0]), centreY(placed[1])};
    click(canvas, at(canvas, 250, 200));
    move(canvas, at(canvas, 450, 400));
    move(canvas, at(canvas, 450, 600));
    click(canvas, at(canvas, 450, 600));
    ASSERT_EQ(placed.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(centreY(placed[i]) - before[i], 400, 10) << "piece " << i << " did not move";
    screenshot("group-moved");

    // The right button removes a piece; Ctrl+Z brings it back.
    click(canvas,
          at(canvas, (placed[0].record.minX() + placed[0].record.maxX()) / 2, centreY(placed[0])),
          Qt::RightButton);
    ASSERT_EQ(placed.size(), 1u) << "the right click removed nothing";
    key(&main, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(placed.size(), 2u) << "Ctrl+Z brought nothing back";
    screenshot("undone");
}

} // namespace
} // namespace plaquet::op
