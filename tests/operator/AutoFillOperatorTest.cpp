// "自动填充" as the operator uses it: a drawing imported, a piece's quantities
// typed in the properties panel, one piece placed by hand, then the toolbar's
// "自动填充": the counter shows while the window goes on, Stop, Accept adds
// the layout as counted placements, and one Ctrl+Z takes them all back.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "../WidgetFind.h"
#include "app/CBlockInfo.h"
#include "nesting/ui/CAutoFillDlg.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"
#include "workspace/ui/CPartPropertyDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace plaquet::op {
namespace {

const std::string kSample = PLAQUET_SOURCE_DIR "/resources/MorvanePlaquet/Samples/shoe_model.dxf";

int completedCount(const Project& project) {
    int n = 0;
    for (const DrawingRecord& d : project.drawings)
        for (const PieceCount& c : d.counts)
            n += c.leftCompleted() + c.rightCompleted();
    return n;
}

TEST(OperatorAutoFill, FillStopAcceptAndOneUndo) {
    CAutoFillDlg::threads = 1; // the suite shares the machine
    ProgramUnderTest program;
    CPlaquetDlg& main = program.window();
    CITSViewDlg* canvas = main.canvas();
    ASSERT_TRUE(program.importDrawing(kSample));

    // The first piece: 3 to cut per foot, typed in the properties panel.
    click(main.library()->viewport(), program.libraryCell(0, 0));
    ASSERT_FALSE(main.project().selection.none());
    typeInto(test::byControlId<QLineEdit>(main.properties(), 1003), QStringLiteral("3"));
    typeInto(test::byControlId<QLineEdit>(main.properties(), 1005), QStringLiteral("3"));
    const PieceCount& first = main.project().drawings[0].counts[0];
    ASSERT_EQ(first.leftPlanned(), 3);
    ASSERT_EQ(first.rightPlanned(), 3);

    // One placed by hand.
    const PointPx at = canvas->view().toPx({250, 200});
    click(canvas, QPoint(at.x, at.y));
    ASSERT_EQ(main.project().placed.size(), 1u) << "the canvas click placed nothing";
    const int countedBefore = completedCount(main.project());
    screenshot("one-placed-by-hand");

    clickButton(program.toolbarButton(CBlockInfo::kAutoFill));
    auto* panel = waitForWindow<CAutoFillDlg>();
    ASSERT_NE(panel, nullptr) << "no fill panel came";
    ASSERT_TRUE(waitFor([&] { return panel->updates() > 0; })) << "the counter never moved";
    const QString counter = panel->findChild<QLabel*>(QStringLiteral("counter"))->text();
    EXPECT_FALSE(counter.isEmpty());
    EXPECT_FALSE(canvas->workspace()->fillPreview().empty());
    EXPECT_EQ(main.project().placed.size(), 1u) << "the proposal went into the project";
    screenshot("proposal");

    clickButton(panel->button(CAutoFillDlg::kStop));
    ASSERT_TRUE(waitFor([&] { return !panel->running(); })) << "Stop did not end the fill";
    const size_t proposed = panel->proposal().size();
    ASSERT_GT(proposed, 0u);
    clickButton(panel->button(CAutoFillDlg::kAccept));
    ASSERT_TRUE(waitFor([&] { return !panel->isVisible(); }));
    EXPECT_EQ(main.project().placed.size(), 1 + proposed);
    EXPECT_EQ(completedCount(main.project()), countedBefore + int(proposed))
        << "the filled pieces were not counted";
    EXPECT_LE(first.leftCompleted(), 3);
    EXPECT_LE(first.rightCompleted(), 3);
    screenshot("accepted");

    key(&main, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(main.project().placed.size(), 1u) << "Ctrl+Z did not take the fill back in one step";
    EXPECT_EQ(completedCount(main.project()), countedBefore);
    screenshot("undone");

    // The canvas menu offers it too: nothing in hand, the placed piece
    // selected, right click on it, "自动填充"; Discard leaves the layout.
    auto px = [&](double x, double y) {
        const PointPx p = canvas->view().toPx({x, y});
        return QPoint(p.x, p.y);
    };
    doubleClick(canvas, px(900, 700), Qt::RightButton);
    ASSERT_TRUE(main.project().selection.none());
    press(canvas, px(20, 20));
    move(canvas, px(500, 300));
    move(canvas, px(700, 450));
    release(canvas, px(700, 450));
    ASSERT_EQ(canvas->workspace()->selection().size(), 1u) << "the rubber band selected nothing";
    click(canvas, px(250, 200), Qt::RightButton);
    ASSERT_TRUE(pickMenuEntry(canvas->contextMenu(), CITSViewDlg::kAutoFillCommand))
        << "no 自动填充 in the canvas menu";
    ASSERT_TRUE(waitFor([&] { return panel->isVisible() && panel->updates() > 0; }))
        << "the menu entry started no fill";
    screenshot("from-the-menu");
    clickButton(panel->button(CAutoFillDlg::kDiscard));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(canvas->workspace()->fillPreview().empty());
    EXPECT_EQ(main.project().placed.size(), 1u);
    EXPECT_EQ(completedCount(main.project()), countedBefore);
}

} // namespace
} // namespace plaquet::op
