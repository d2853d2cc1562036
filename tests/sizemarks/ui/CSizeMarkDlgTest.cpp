// The piece graphic editor as the operator drives it: the library controls,
// marks added with real clicks through the real tooth-code module, undo by
// Ctrl+Z, OK's checks and outcomes, restore, and the remembered tool.
#include "sizemarks/ui/CSizeMarkDlg.h"

#include "projection/ui/CPicButton.h"
#include "settings/LanguageTable.h"
#include "settings/Settings.h"
#include "sizemarks/core/ToothCodeLibrary.h"
#include "sizemarks/ui/CSizeMarkViewDlg.h"

#include "../../WidgetFind.h"
#include "../../platform/TempDir.h"
#include "../SizeMarkFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;
using test::byControlId;
using test::byTextId;

namespace {

struct Editor : ::testing::Test {
    test::TempDir dir;
    Settings settings;
    LanguageTable texts;
    QStringList messages;
    decltype(CSizeMarkDlg::showMessage) oldMessage = CSizeMarkDlg::showMessage;
    decltype(CSizeMarkDlg::ask) oldAsk = CSizeMarkDlg::ask;
    decltype(CSizeMarkDlg::chooseOtherSizes) oldChoose = CSizeMarkDlg::chooseOtherSizes;

    void SetUp() override {
        // Clearing the session also empties its library, so each test starts from what the dialog
        // builds or from what the test puts there.
        sizeMarkSession() = SizeMarkSession{};
        ASSERT_TRUE(ToothCodeLibrary::process().load(PLAQUET_BIN_DIR));
        // Test AnOtherSizeWithoutAPatternBlocksOkWithItsSize expects this text followed by the
        // size, as in "No tooth pattern for size 39".
        texts.add(100057, "No tooth pattern for size ");
        CSizeMarkDlg::showMessage = [this](QWidget*, const QString&, const QString& m) {
            messages << m;
        };
        // Every question is answered yes, so no dialog waits for the operator.
        CSizeMarkDlg::ask = [](QWidget*, const QString&, const QString&) { return true; };
    }
    void TearDown() override {
        CSizeMarkDlg::showMessage = oldMessage;
        CSizeMarkDlg::ask = oldAsk;
        CSizeMarkDlg::chooseOtherSizes = oldChoose;
    }
    // A left click in the pane at the pixel of (xMm, yMm).
    static void clickAt(CSizeMarkDlg& dlg, double xMm, double yMm) {
        CSizeMarkViewDlg* pane = dlg.view();
        const SizeMarkTransform& t = pane->view().transform();
        // Millimetres map to pixels as (mm minus origin) divided by scale, rounded. For example,
        // with x0 = -10 and s = 0.5, xMm = 30 gives (30 + 10) / 0.5 = 80.
        QPoint at(int(std::lround((xMm - t.x0) / t.s)), int(std::lround((yMm - t.y0) / t.s)));
        QTest::mouseClick(pane, Qt::LeftButton, {}, at);
    }
};

// With no library file, the default entry is used. Its two sizes are listed as size, "#", pattern:
// "3#VV" and "4#UV".
TEST_F(Editor, TheSizeListShowsEachSizeWithItsPattern) {
    DrawingRecord d = test::rectDrawing({{90, 60, "38"}});
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    auto* sizes = byControlId<QComboBox>(&dlg, 1125);
    ASSERT_EQ(sizes->count(), 2);
    EXPECT_EQ(sizes->itemText(0), "3#VV");
    EXPECT_EQ(sizes->itemText(1), "4#UV");
    EXPECT_EQ(byControlId<QComboBox>(&dlg, 1069)->itemText(0), "Default");
    EXPECT_EQ(byControlId<QLineEdit>(&dlg, 1004)->text(), "2.00");
}

// After the dialog is shown maximised, the test restores it and shrinks it to 500 x 400. Within
// 2000 ms it must be maximised again and wider than 500.
TEST_F(Editor, ALaterSizeChangeMaximisesTheDialogAgain) {
    DrawingRecord d = test::rectDrawing({{90, 60, "38"}});
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QApplication::processEvents();
    ASSERT_TRUE(dlg.isMaximized());
    dlg.setWindowState(Qt::WindowNoState);
    dlg.resize(500, 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isMaximized(); }, 2000));
    EXPECT_GT(dlg.width(), 500);
}

// Pressing the "marksize" button selects tool 2 and shows the size list. Only the click on the top
// edge at (30, 0) adds an anchor. Ctrl+Z takes it back, and the layers equal the source piece
// again.
TEST_F(Editor, ClicksInTheSizeMarkToolAddMarksAndCtrlZTakesThemBack) {
    DrawingRecord d = test::rectDrawing({{90, 60, "38"}});
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::mousePress(dlg.findChild<CPicButton*>("marksize"), Qt::LeftButton);
    EXPECT_EQ(dlg.tool(), 2);
    EXPECT_TRUE(byControlId<QComboBox>(&dlg, 1125)->isVisible());
    SizeMarkView& view = dlg.view()->view();
    clickAt(dlg, 30, 0);
    clickAt(dlg, 45, 30); // inside, far from the outline: nothing
    EXPECT_EQ(view.anchors().size(), 1u);
    EXPECT_TRUE(view.modified());
    EXPECT_TRUE(messages.isEmpty());
    QTest::keyClick(&dlg, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(view.anchors().empty());
    EXPECT_EQ(view.piece().layers, d.pieces[0].layers);
}

TEST_F(Editor, AMarkThatDoesNotFitIsRefusedWithAMessage) {
    // The piece is 3 mm high while the entry's height is set to 5, so a mark on the top edge
    // cannot fit.
    DrawingRecord d = test::rectDrawing({{90, 3, "38"}}); // 3 mm narrow
    sizeMarkSession().library.entries.push_back(SizeLibrary::defaultEntry());
    sizeMarkSession().library.entries[0].height = 5;
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    byControlId<QCheckBox>(&dlg, 1007)->setChecked(true);
    dlg.setTool(2);
    clickAt(dlg, 30, 0);
    ASSERT_EQ(messages.size(), 1);
    // The refusal is reported once, with a message containing "cross", and the piece's layers stay
    // as drawn.
    EXPECT_TRUE(messages[0].contains("cross")) << messages[0].toStdString();
    EXPECT_EQ(dlg.view()->view().piece().layers, d.pieces[0].layers);
}

// OK with nothing edited is accepted but must not touch the drawing, and it reports no change.
TEST_F(Editor, OkWithoutEditsLeavesTheDrawingUnchanged) {
    DrawingRecord d = test::rectDrawing({{90, 60, "38"}, {99, 66, "40"}});
    const DrawingRecord before = d;
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(d, before);
    EXPECT_FALSE(dlg.drawingChanged());
}

// Piece 0 starts with a merged copy 70 mm wide. Button 1011 goes back to the source, and OK then
// drops the copy and reports the drawing changed.
TEST_F(Editor, RestoringTheSourceAndOkRemovesTheEditedCopy) {
    DrawingRecord d = test::rectDrawing({{90, 60, "38"}});
    d.mergedCopies.push_back({0, test::rectPiece(70, 60)});
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    byControlId<QPushButton>(&dlg, 1011)->click();
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_TRUE(d.mergedCopies.empty());
    EXPECT_TRUE(dlg.drawingChanged());
}

// The library has patterns for sizes 38 and 40 only, while the chooser picks all three pieces. OK
// must stay open and name size 39 in a single message, and no merged copies are made.
TEST_F(Editor, AnOtherSizeWithoutAPatternBlocksOkWithItsSize) {
    DrawingRecord d = test::rectDrawing({{90, 60, "38"}, {95, 63, "39"}, {99, 66, "40"}});
    sizeMarkSession().library = test::library({"38", "40"}, {"V", "VV"});
    CSizeMarkDlg::chooseOtherSizes = [](DrawingRecord&, const LanguageTable&, size_t, QWidget*) {
        return std::optional<std::vector<size_t>>(std::vector<size_t>{0, 1, 2});
    };
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    dlg.show();
    auto* others = byControlId<QCheckBox>(&dlg, 1010);
    others->click();
    EXPECT_TRUE(others->isChecked());
    EXPECT_EQ(byControlId<QLineEdit>(&dlg, 1006)->text(), "38");
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "No tooth pattern for size 39");
    EXPECT_TRUE(d.mergedCopies.empty());
}

// The mark at (90, 10) sits on the right edge of the 90 mm piece. OK carries it to both chosen
// pieces. The copy for size 40 ends up with more than 4 + 4 segments, and size 38 is remembered in
// mark_val. The library file written in the temporary folder equals the session's library.
TEST_F(Editor, OkCarriesTheMarksToTheChosenSizesAndSavesTheLibrary) {
    DrawingRecord d = test::rectDrawing({{90, 60, "38"}, {99, 66, "40"}});
    sizeMarkSession().library = test::library({"38", "40"}, {"V", "VV"});
    CSizeMarkDlg::chooseOtherSizes = [](DrawingRecord&, const LanguageTable&, size_t, QWidget*) {
        return std::optional<std::vector<size_t>>(std::vector<size_t>{0, 1});
    };
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    byControlId<QCheckBox>(&dlg, 1010)->click();
    dlg.setTool(2);
    clickAt(dlg, 90, 10);
    ASSERT_EQ(dlg.view()->view().anchors().size(), 1u);
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_NE(d.mergedCopyOf(0), nullptr);
    ASSERT_NE(d.mergedCopyOf(1), nullptr);
    EXPECT_GT(d.mergedCopyOf(1)->copy.layers[0].contours[0].segments.size(), 4u + 4u);
    EXPECT_EQ(settings.mark_val, 38);
    SizeLibrary saved;
    saved.load(dir.file("size_lib.ini"));
    EXPECT_EQ(saved.entries, sizeMarkSession().library.entries);
}

// The first dialog opens on tool 0. Choosing tool 1 there makes the next dialog open on tool 1,
// with only "node" selected and all three tool buttons' images ready.
TEST_F(Editor, TheToolLastUsedIsChosenAgainAtTheNextOpening) {
    DrawingRecord d = test::rectDrawing({{90, 60, "38"}});
    {
        CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
        EXPECT_EQ(dlg.tool(), 0);
        dlg.setTool(1);
    }
    CSizeMarkDlg dlg(d, 0, settings, PLAQUET_BIN_DIR, dir.file("size_lib.ini"), texts);
    EXPECT_EQ(dlg.tool(), 1);
    EXPECT_TRUE(dlg.findChild<CPicButton*>("node")->isSelected());
    for (const char* name : {"select", "node", "marksize"})
        EXPECT_TRUE(dlg.findChild<CPicButton*>(name)->imagesReady()) << name;
    EXPECT_FALSE(dlg.findChild<CPicButton*>("select")->isSelected());
}

} // namespace
