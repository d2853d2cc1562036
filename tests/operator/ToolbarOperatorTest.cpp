// The toolbar's buttons, each clicked through the window and what it opens
// answered there: the project commands (save, new, open, save again), the
// exports to the companion and to DXF/SVG, the settings and the photograph
// (the calibration case takes it).
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "app/CBlockInfo.h"
#include "app/CMoreSetDlg.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"

#include "../WidgetFind.h"

#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>
#include <gtest/gtest.h>

namespace plaquet::op {
namespace {

const std::string kSample = PLAQUET_SOURCE_DIR "/resources/MorvanePlaquet/Samples/shoe_model.dxf";

/// Answers the next file dialog with `path`, typed into its name field and
/// confirmed with Enter.
Answer fileDialogAnswer(const std::string& path, const char* step) {
    return Answer::when<QFileDialog>([path, step](QFileDialog& dlg) {
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        typeInto(name, QString::fromStdString(path));
        screenshot(step);
        key(name, Qt::Key_Return);
    });
}

void placePiece(ProgramUnderTest& program, int column, double xMm, double yMm) {
    CITSViewDlg* canvas = program.window().canvas();
    click(program.window().library()->viewport(), program.libraryCell(0, column));
    if (program.window().project().selection.none()) {
        ADD_FAILURE() << "the library click took no piece";
        return;
    }
    const PointPx p = canvas->view().toPx({xMm, yMm});
    click(canvas, QPoint(p.x, p.y));
    doubleClick(canvas, QPoint(p.x, p.y) + QPoint(400, 300), Qt::RightButton); // nothing in hand
}

TEST(OperatorToolbar, SaveNewOpenAndSaveAgain) {
    ProgramUnderTest program;
    CPlaquetDlg& main = program.window();
    ASSERT_TRUE(program.importDrawing(kSample));
    placePiece(program, 0, 250, 200);
    ASSERT_EQ(main.project().placed.size(), 1u);

    // 保存: the file dialog, a name typed, Enter.
    const std::string job = program.dir().file("job");
    Answer save = fileDialogAnswer(job, "save-dialog");
    click(program.toolbarButton(CBlockInfo::kSave));
    ASSERT_TRUE(save.wait()) << "保存 opened no file dialog";
    ASSERT_TRUE(std::filesystem::exists(job + ".PLQ"));
    EXPECT_FALSE(main.session().changed());
    EXPECT_TRUE(main.windowTitle().contains("job")) << main.windowTitle().toStdString();

    // 新建: nothing unsaved, so no question; an empty project.
    {
        MessageBoxes boxes;
        click(program.toolbarButton(CBlockInfo::kNew));
        ASSERT_TRUE(waitFor([&] { return main.project().drawings.empty(); }));
    }
    screenshot("new-project");

    // 打开: the saved project comes back with its drawing and its placed piece.
    Answer open = fileDialogAnswer(job + ".PLQ", "open-dialog");
    click(program.toolbarButton(CBlockInfo::kOpen));
    ASSERT_TRUE(open.wait()) << "打开 opened no file dialog";
    ASSERT_EQ(main.project().drawings.size(), 1u);
    ASSERT_EQ(main.project().placed.size(), 1u);
    screenshot("reopened");

    // A second piece, then 保存 again over the same file (the dialog's own
    // overwrite question answered Yes).
    placePiece(program, 1, 650, 200);
    ASSERT_EQ(main.project().placed.size(), 2u);
    ASSERT_TRUE(main.session().changed());
    const auto written = std::filesystem::last_write_time(job + ".PLQ");
    {
        MessageBoxes boxes;
        Answer again = fileDialogAnswer(job + ".PLQ", "save-again-dialog");
        click(program.toolbarButton(CBlockInfo::kSave));
        ASSERT_TRUE(again.wait());
    }
    EXPECT_FALSE(main.session().changed()) << "the second save did not happen";
    EXPECT_NE(std::filesystem::last_write_time(job + ".PLQ"), written);

    // What was saved is what opens.
    {
        MessageBoxes boxes;
        click(program.toolbarButton(CBlockInfo::kNew));
        ASSERT_TRUE(waitFor([&] { return main.project().drawings.empty(); }));
    }
    Answer reopen = fileDialogAnswer(job + ".PLQ", "open-again-dialog");
    click(program.toolbarButton(CBlockInfo::kOpen));
    ASSERT_TRUE(reopen.wait());
    EXPECT_EQ(main.project().placed.size(), 2u);
}

TEST(OperatorToolbar, ExportsSettingsAndPhotograph) {
    ProgramUnderTest program({.companion = std::vector<std::string>{"--no-answer"}});
    CPlaquetDlg& main = program.window();
    ASSERT_TRUE(program.importDrawing(kSample));

    // 导出排版结果 with nothing placed says so; with a piece placed the
    // layout reaches the companion; 导出并切割 the same, to be cut.
    {
        MessageBoxes boxes;
        click(program.toolbarButton(CBlockInfo::kExport));
        ASSERT_TRUE(waitFor([&] { return !boxes.texts().isEmpty(); }))
            << "导出排版结果 with nothing placed said nothing";
    }
    placePiece(program, 0, 250, 200);
    for (int button : {CBlockInfo::kExport, CBlockInfo::kExportCut}) {
        MessageBoxes boxes;
        const auto files = [&] {
            size_t n = 0;
            if (!std::filesystem::is_directory(program.dir().file("out")))
                return n;
            for (auto& e : std::filesystem::directory_iterator(program.dir().file("out")))
                n += e.path().filename().string().rfind("layout-", 0) == 0;
            return n;
        };
        const size_t before = files();
        click(program.toolbarButton(button));
        EXPECT_TRUE(waitFor([&] { return files() > before; }))
            << button << ": nothing reached the companion\n"
            << program.companion()->log_();
        main.showMaximized(); // back from the cutting program
        waitFor([&] { return windowOf(&main) != nullptr; });
    }
    screenshot("exported");

    // 导出DXF/SVG: a file name, then both files and a notice naming them.
    {
        MessageBoxes boxes;
        const std::string out = program.dir().file("layout-export");
        Answer file = fileDialogAnswer(out, "export-drawing-dialog");
        click(program.toolbarButton(CBlockInfo::kExportDrawing));
        ASSERT_TRUE(file.wait()) << "导出DXF/SVG opened no file dialog";
        EXPECT_TRUE(waitFor([&] { return boxes.said(QString::fromStdString(out + ".svg")); }));
        EXPECT_TRUE(std::filesystem::exists(out + ".dxf"));
        EXPECT_TRUE(std::filesystem::exists(out + ".svg"));
    }

    // 设置 opens the settings; Cancel leaves them.
    Answer settings = Answer::when<CMoreSetDlg>([](CMoreSetDlg& dlg) {
        screenshot("settings");
        click(test::byTextId<QAbstractButton>(&dlg, 2));
    });
    click(program.toolbarButton(CBlockInfo::kSettings));
    EXPECT_TRUE(settings.wait());

    // 拍照 is off until the camera is switched on in the settings.
    EXPECT_FALSE(program.toolbarButton(CBlockInfo::kPhotograph)->isEnabled());
}

} // namespace
} // namespace plaquet::op
