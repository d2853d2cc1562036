// The projector as the operator uses it, through the window system: shown
// and hidden from the toolbar, its piece library opened by F4 and by its own
// menu (Ctrl + right click), a piece taken there and dropped on the
// projection, then hidden, exported and shown again.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "app/CBlockInfo.h"
#include "projection/ui/CPrjGraphicLibDlg.h"
#include "projection/ui/CProjectionDlg.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <gtest/gtest.h>

namespace plaquet::op {
namespace {

const std::string kSample = PLAQUET_SOURCE_DIR "/resources/MorvanePlaquet/Samples/shoe_model.dxf";

QString text(int id) {
    return QString::fromStdString(appState().text(id));
}

TEST(OperatorProjectorControls, ShowPlaceFromItsLibraryHideExportShowAgain) {
    // The companion's calibration (a grid) makes the projection available.
    ProgramUnderTest program({.companion = std::vector<std::string>{"--grid", "4x3"}});
    CPlaquetDlg& main = program.window();
    CProjectionDlg* projector = main.projector();
    ASSERT_TRUE(waitFor([&] { return windowOf(projector) != nullptr; })) << "no projection";
    ASSERT_TRUE(program.importDrawing(kSample));
    QPushButton* button = program.toolbarButton(CBlockInfo::kProjection);

    // 隐藏投影 and 显示投影 on the toolbar.
    EXPECT_EQ(button->text(), text(textid::kHideProjection));
    click(button);
    EXPECT_TRUE(waitFor([&] { return !projector->isVisible(); }));
    EXPECT_EQ(button->text(), text(textid::kShowProjection));
    click(button);
    ASSERT_TRUE(waitFor([&] { return windowOf(projector) != nullptr; }));
    screenshot("projection-shown");

    // F4 opens the projector's library over its top edge; a piece taken
    // there is named on the projection and dropped on it.
    CPrjGraphicLibDlg* library = projector->libraryPanel();
    key(button, Qt::Key_F4);
    ASSERT_TRUE(waitFor([&] { return windowOf(library) != nullptr; })) << "F4 opened no library";
    EXPECT_EQ(library->geometry().topLeft(), projector->geometry().topLeft());
    screenshot("projector-library");
    const CellRect cell = library->layout().cellRect(0, 0);
    click(library->viewport(), {cell.left + 80, cell.top + 40});
    ASSERT_FALSE(main.project().selection.none()) << "the library click took no piece";
    const PieceCount& taken = main.project().drawings[0].counts[main.project().selection.piece];
    EXPECT_TRUE(projector->statusMessage().startsWith(QString::fromStdString(taken.name())));
    const QPoint drop(projector->width() / 2, projector->height() * 2 / 3);
    move(projector, drop);
    EXPECT_FALSE(library->isVisible()) << "a move down the projection closes the library";
    click(projector, drop);
    EXPECT_TRUE(waitFor([&] { return main.project().placed.size() == 1; })) << "nothing placed";
    screenshot("placed-on-projection");

    // Ctrl + right click: the projector's menu, whose entry opens the library.
    click(projector, {projector->width() / 2, 400}, Qt::RightButton, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return projector->contextMenu() && windowOf(projector->contextMenu()); }));
    EXPECT_EQ(main.project().placed.size(), 1u) << "the menu click removed nothing";
    ASSERT_TRUE(pickMenuEntry(projector->contextMenu(), text(textid::kProjectorLibrary)));
    EXPECT_TRUE(waitFor([&] { return windowOf(library) != nullptr; }));

    // Hidden, the projection takes its library with it; the export minimises
    // the window; back from the cutting program, 显示投影 brings it back.
    click(button);
    EXPECT_TRUE(waitFor([&] { return !projector->isVisible() && !library->isVisible(); }));
    const auto sent = [&] { return std::filesystem::is_directory(program.dir().file("out")); };
    click(program.toolbarButton(CBlockInfo::kExport));
    EXPECT_TRUE(waitFor(sent)) << "nothing reached the companion\n" << program.companion()->log_();
    main.showMaximized(); // the operator comes back to the program
    ASSERT_TRUE(waitFor([&] { return windowOf(button) != nullptr; }));
    EXPECT_EQ(button->text(), text(textid::kShowProjection));
    click(button);
    ASSERT_TRUE(waitFor([&] { return windowOf(projector) != nullptr; }));
    waitFor([] { return false; }, 500);
    EXPECT_TRUE(projector->isVisible()) << "the projection stays";
    EXPECT_EQ(button->text(), text(textid::kHideProjection));
    screenshot("shown-again");
}

} // namespace
} // namespace plaquet::op
