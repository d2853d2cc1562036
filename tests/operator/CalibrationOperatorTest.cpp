// Nine-point calibration as the operator does it: 设置 → 启用相机 → 标定, then
// in the calibration window Cut Cross (the companion simulator cuts and
// photographs the crosses), Get Image, nine clicks each numbered in its
// dialog, Calibrate, Exit; 拍照 then lays the rectified photograph under the
// layout. Every step is a click through the window system, so a window the
// program's modality blocks does not answer.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "app/CBlockInfo.h"
#include "app/CMoreSetDlg.h"
#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/CSetIndexDlg.h"
#include "calibdialog/CViewDlg.h"
#include "calibdialog/GarrowModule.h"
#include "settings/AppState.h"
#include "tools/plaquet-companion/TablePhoto.h"
#include "workspace/ui/CITSViewDlg.h"

#include "../WidgetFind.h"

#include <QCheckBox>
#include <QMessageBox>

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace plaquet::op {
namespace {

QAbstractButton* calibButton(CNinePointCalibDlg& dlg, int id) {
    return test::byControlId<QAbstractButton>(&dlg, id);
}

TEST(OperatorCalibration, NinePointCalibrationFromTheSettingsToThePhotograph) {
    ProgramUnderTest program({.companion = std::vector<std::string>{"--no-answer"}});
    CPlaquetDlg& main = program.window();
    screenshot("started");

    // 设置: camera on, then 标定.
    Answer settings = Answer::when<CMoreSetDlg>([](CMoreSetDlg& dlg) {
        click(test::byTextId<QCheckBox>(&dlg, 1099));
        screenshot("settings-camera-on");
        click(test::byTextId<QAbstractButton>(&dlg, 1086));
    });
    click(program.toolbarButton(CBlockInfo::kSettings));
    ASSERT_TRUE(settings.wait());
    auto* calib = waitForWindow<CNinePointCalibDlg>();
    ASSERT_NE(calib, nullptr) << "标定 opened no calibration window";
    screenshot("calibration-window");

    // Cut Cross: the crosses reach the companion, which photographs the table.
    click(calibButton(*calib, CNinePointCalibDlg::kCutCross));
    ASSERT_TRUE(waitFor([&] {
        return std::filesystem::exists(program.dir().file("out/crosses-0001.json"));
    })) << "no crosses reached the companion: the calibration window took no click\n"
        << program.companion()->log_();
    ASSERT_TRUE(waitFor(
        [&] { return std::filesystem::exists(program.configFolder() + "Image_Read.jpg"); }));

    // Get Image: the photograph shows in the view.
    CViewDlg* view = calib->view();
    click(calibButton(*calib, CNinePointCalibDlg::kGetImage));
    ASSERT_TRUE(waitFor([&] { return view->pictureLoaded(); }));
    QApplication::processEvents(); // the view fits the picture when it paints
    ASSERT_TRUE(waitFor([&] { return view->mapping().scale > 1; }));
    screenshot("photograph");

    // The nine crosses, each clicked where it shows and numbered in the
    // number dialog (which offers the next number), row by row from the top left.
    const double W = appState().machine.workWidthMm(), H = appState().machine.workHeightMm();
    const double m = garrow::module().gridMarginMm;
    std::vector<cv::Point2d> crosses;
    for (double y : {m, H / 2, H - m})
        for (double x : {m, W / 2, W - m})
            crosses.push_back({x, y});
    const companion::TableView table = companion::tableViewForCrosses(crosses);
    const garrow::ViewMapping& map = view->mapping();
    for (size_t i = 0; i < crosses.size(); ++i) {
        const cv::Point2d px = table.pixel(crosses[i].x, crosses[i].y);
        const QPoint at(map.screenX(px.x), map.screenY(map.imageHeight - px.y));
        Answer number = Answer::when<CSetIndexDlg>([i](CSetIndexDlg& dlg) {
            if (i == 0)
                screenshot("number-dialog");
            click(test::byControlId<QAbstractButton>(&dlg, 1));
        });
        click(view, at);
        ASSERT_TRUE(waitFor([&] { return number.done() && windowsOf<CSetIndexDlg>().isEmpty(); }))
            << "cross " << i + 1;
    }
    ASSERT_EQ(view->marks().size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(view->marks()[i].number, int(i) + 1);
    screenshot("nine-crosses");

    // Calibrate: success is said in a message box over the calibration window.
    QString said;
    Answer done = Answer::when<QMessageBox>([&](QMessageBox& box) {
        said = box.text();
        screenshot("calibrated");
        click(box.button(QMessageBox::Ok));
    });
    click(calibButton(*calib, CNinePointCalibDlg::kCalibrate));
    ASSERT_TRUE(waitFor([&] { return done.done(); }));
    EXPECT_EQ(said, garrow::text(40111));
    EXPECT_TRUE(garrow::module().handler->IsCalibrated());

    click(calibButton(*calib, CNinePointCalibDlg::kExit));
    ASSERT_TRUE(waitFor([&] { return !calib->isVisible(); })) << "Exit did not close it";

    // Cut Cross sent the operator to the cutting program; he comes back to
    // the main window (the window manager restores it) and takes the photograph.
    main.showMaximized();
    ASSERT_TRUE(waitFor([&] { return windowOf(&main) != nullptr; }));
    EXPECT_EQ(main.canvas()->photoState(), 0);
    click(program.toolbarButton(CBlockInfo::kPhotograph));
    ASSERT_TRUE(waitFor([&] { return main.canvas()->photoState() != 0; }))
        << "拍照 laid no photograph under the layout";
    EXPECT_TRUE(std::filesystem::exists(program.configFolder() + "Image_CalibAfter.bmp"));
    screenshot("photograph-under-layout");
}

} // namespace
} // namespace plaquet::op
