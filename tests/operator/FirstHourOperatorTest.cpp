// What a new operator met in the first hour, driven through the window: the
// display settings over the whole screen with a whole page of pieces, a
// rename to another piece's name refused, a piece across the frame marked and
// asked about before it is exported, and 保存 over the project's own file.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "app/CBlockInfo.h"
#include "platform/qt/NarrowText.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"
#include "workspace/ui/CPartPropertyDlg.h"
#include "workspace/ui/CSelPartShowDlg.h"
#include "workspace/ui/CSelPartShowViewDlg.h"

#include "../WidgetFind.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

namespace plaquet::op {
namespace {

const std::string kSample = PLAQUET_SOURCE_DIR "/resources/MorvanePlaquet/Samples/shoe_model.dxf";

QString text(int id) {
    return QString::fromStdString(appState().text(id));
}

// 32784 "裁片显示设置" opens over the whole screen (no window manager here
// maximises it), with all 8 columns and 3 rows of a page in view and the
// line that says a click hides or shows a piece.
TEST(OperatorFirstHour, DisplaySettingsShowAWholePageAndHowToHide) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.importDrawing(kSample));
    QRect frame, available, lastCell;
    QSize preview;
    QString hint;
    Answer display = Answer::when<CSelPartShowDlg>([&](CSelPartShowDlg& dlg) {
        screenshot("display-settings");
        frame = dlg.frameGeometry();
        available = dlg.screen()->availableGeometry();
        lastCell = dlg.preview()->cellRect(23);
        preview = dlg.preview()->size();
        hint = dlg.hint()->isVisible() ? dlg.hint()->text() : QString();
        click(test::byControlId<QAbstractButton>(&dlg, 2));
    });
    ASSERT_TRUE(program.libraryCommand(0, 0, CGraphicLibDlg::kDisplaySettings));
    ASSERT_TRUE(display.wait());
    EXPECT_EQ(frame, available);
    EXPECT_LT(lastCell.right(), preview.width()) << "the eighth column is cut off";
    EXPECT_LT(lastCell.bottom(), preview.height()) << "the third row is cut off";
    EXPECT_EQ(hint, text(textid::kDisplayClickHint));
}

// Properties: the name and size of another piece of the drawing typed over
// the first piece's, then Enter: text 100060, and the piece keeps its name.
TEST(OperatorFirstHour, RenameToAnotherPiecesNameAndSizeIsRefused) {
    ProgramUnderTest program;
    CPlaquetDlg& main = program.window();
    ASSERT_TRUE(program.importDrawing(kSample));
    const auto& counts = main.project().drawings[0].counts;
    ASSERT_GE(counts.size(), 2u);
    const QString ownName = fromNarrow(counts[0].name());
    const QString ownSize = fromNarrow(counts[0].sizeText());
    click(main.library()->viewport(), program.libraryCell(0, 0));
    auto* name = test::byControlId<QLineEdit>(main.properties(), 1002);
    auto* size = test::byControlId<QLineEdit>(main.properties(), 1044);
    ASSERT_EQ(name->text(), ownName);

    MessageBoxes boxes;
    typeInto(size, fromNarrow(counts[1].sizeText()));
    typeInto(name, fromNarrow(counts[1].name()));
    screenshot("name-of-another-piece");
    key(name, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return boxes.said(text(textid::kDuplicateRectangle)); }))
        << "the rename went through without a word";
    EXPECT_EQ(fromNarrow(counts[0].name()), ownName);
    EXPECT_EQ(fromNarrow(counts[0].sizeText()), ownSize);
    EXPECT_EQ(name->text(), ownName);
    screenshot("rename-refused");
}

// A piece dropped across the right frame line is kept, drawn marked and
// counted under the table; "导出DXF/SVG" asks about it first (No: no file).
TEST(OperatorFirstHour, APieceAcrossTheFrameIsMarkedAndAskedAboutBeforeExport) {
    ProgramUnderTest program;
    CPlaquetDlg& main = program.window();
    CITSViewDlg* canvas = main.canvas();
    ASSERT_TRUE(program.importDrawing(kSample));
    click(main.library()->viewport(), program.libraryCell(0, 0));
    ASSERT_FALSE(main.project().selection.none());
    const PointPx at = canvas->view().toPx({canvas->machineWidthMm() - 5, 300});
    move(canvas, QPoint(at.x, at.y));
    click(canvas, QPoint(at.x, at.y));
    ASSERT_EQ(main.project().placed.size(), 1u);
    doubleClick(canvas, QPoint(at.x - 400, at.y), Qt::RightButton); // nothing in hand
    const QString counted = text(textid::kOutsideMachineArea).replace("%1", "1");
    ASSERT_TRUE(waitFor([&] { return canvas->statusText().contains(counted); }))
        << canvas->statusText().toStdString();
    EXPECT_EQ(canvas->outsideCount(), 1u);
    EXPECT_LE(canvas->view().pxY(canvas->machineHeightMm()),
              canvas->height() - CITSViewDlg::statusBandHeight())
        << "the status line covers the table";
    screenshot("piece-across-the-frame");

    MessageBoxes boxes({QMessageBox::No});
    click(program.toolbarButton(CBlockInfo::kExportDrawing));
    ASSERT_TRUE(waitFor([&] {
        return boxes.said(text(textid::kExportOutsideQuestion).replace("%1", "1"));
    }));
    QTest::qWait(200);
    EXPECT_TRUE(windowsOf<QFileDialog>().isEmpty()) << "No still asked for a file";
}

// 保存 of a project opened from a file: the dialog holds its file name, and
// Enter with Yes to the overwrite question saves over it.
TEST(OperatorFirstHour, SaveStartsAtTheOpenedProjectsFile) {
    ProgramUnderTest program;
    CPlaquetDlg& main = program.window();
    ASSERT_TRUE(program.importDrawing(kSample));
    const std::string job = program.dir().file("job");
    Answer first = Answer::when<QFileDialog>([&](QFileDialog& dlg) {
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        typeInto(name, QString::fromStdString(job));
        key(name, Qt::Key_Return);
    });
    click(program.toolbarButton(CBlockInfo::kSave));
    ASSERT_TRUE(first.wait());
    const std::string file = job + ".PLQ";
    ASSERT_TRUE(std::filesystem::exists(file));
    {
        MessageBoxes boxes;
        click(program.toolbarButton(CBlockInfo::kNew));
        ASSERT_TRUE(waitFor([&] { return main.project().drawings.empty(); }));
    }
    Answer open = Answer::when<QFileDialog>([&](QFileDialog& dlg) {
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        typeInto(name, QString::fromStdString(file));
        key(name, Qt::Key_Return);
    });
    click(program.toolbarButton(CBlockInfo::kOpen));
    ASSERT_TRUE(open.wait());
    ASSERT_EQ(main.project().drawings.size(), 1u);

    click(main.library()->viewport(), program.libraryCell(0, 0));
    const PointPx at = main.canvas()->view().toPx({300, 300});
    click(main.canvas(), QPoint(at.x, at.y));
    ASSERT_TRUE(main.session().changed());
    const auto written = std::filesystem::last_write_time(file);
    QString shown;
    MessageBoxes overwrite; // the dialog's own question, answered Yes
    Answer again = Answer::when<QFileDialog>([&](QFileDialog& dlg) {
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        shown = name->text();
        screenshot("save-dialog-of-an-opened-project");
        key(name, Qt::Key_Return);
    });
    QTest::qWait(1100); // a later modification time
    click(program.toolbarButton(CBlockInfo::kSave));
    ASSERT_TRUE(again.wait());
    EXPECT_EQ(shown, QString::fromStdString(std::filesystem::path(file).filename().string()));
    ASSERT_TRUE(waitFor([&] { return !main.session().changed(); })) << "Enter did not save";
    EXPECT_NE(std::filesystem::last_write_time(file), written);
}

} // namespace
} // namespace plaquet::op
