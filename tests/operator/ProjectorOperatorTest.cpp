// The projector as the operator uses it: it shows once the cutting program
// sent its calibration, F4 opens its piece library, a piece picked there is
// put down on the projection, "隐藏投影" hides it and "显示投影" brings it
// back, and after an export it comes back with the main window.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "app/CBlockInfo.h"
#include "projection/ui/CPrjGraphicLibDlg.h"
#include "projection/ui/CProjectionDlg.h"
#include "settings/AppState.h"

#include <gtest/gtest.h>

namespace plaquet::op {
namespace {

const std::string kSample = PLAQUET_SOURCE_DIR "/resources/MorvanePlaquet/Samples/shoe_model.dxf";

TEST(OperatorProjector, ShowPlaceFromItsLibraryHideExportAndShowAgain) {
    // The simulated cutting program answers the program's greeting with a
    // projector calibration.
    ProgramUnderTest program({.companion = std::vector<std::string>{}});
    CPlaquetDlg& main = program.window();
    CProjectionDlg* projector = main.projector();
    QPushButton* toggle = program.toolbarButton(CBlockInfo::kProjection);
    ASSERT_TRUE(waitFor([&] { return appState().machine.projectionAvailable; }))
        << program.companion()->log_();
    ASSERT_TRUE(waitFor([&] { return windowOf(projector) != nullptr; })) << "no projection";
    ASSERT_TRUE(program.importDrawing(kSample));

    // F4: the projector's piece library; a piece clicked there is in hand.
    key(&main, Qt::Key_F4);
    CPrjGraphicLibDlg* panel = projector->libraryPanel();
    ASSERT_TRUE(waitFor([&] { return windowOf(panel) != nullptr; })) << "F4 opened no library";
    screenshot("projector-library");
    const CellRect cell = panel->layout().cellRect(0, 0);
    click(panel, QPoint(cell.left + 80, cell.top + 60));
    ASSERT_FALSE(main.project().selection.none()) << "the click in the library took no piece";

    // Put down in the middle of the projection.
    const QPoint middle = projector->rect().center();
    move(projector, middle + QPoint(0, -20));
    move(projector, middle);
    click(projector, middle);
    EXPECT_EQ(main.project().placed.size(), 1u) << "the click on the projection placed nothing";
    screenshot("placed-on-projection");

    // 隐藏投影, then 显示投影.
    const QString hideCaption = toggle->text();
    click(toggle);
    ASSERT_TRUE(waitFor([&] { return !projector->isVisible(); })) << "隐藏投影 left it";
    EXPECT_NE(toggle->text(), hideCaption);
    click(toggle);
    ASSERT_TRUE(waitFor([&] { return windowOf(projector) != nullptr; }))
        << "显示投影 showed nothing";

    // 导出排版结果: the main window goes (to the cutting program) and the
    // projection with it; both come back when the window is restored.
    {
        MessageBoxes boxes;
        click(program.toolbarButton(CBlockInfo::kExport));
        waitFor([&] { return main.isMinimized() || !boxes.texts().isEmpty(); }, 3000);
    }
    main.showMaximized();
    if (!waitFor([&] { return windowOf(projector) != nullptr; }, 3000) &&
        toggle->text() != hideCaption)
        click(toggle); // where the window system left it hidden: 显示投影
    EXPECT_TRUE(waitFor([&] { return windowOf(projector) != nullptr; }))
        << "the projection did not come back after the export";
    screenshot("after-export");
}

} // namespace
} // namespace plaquet::op
