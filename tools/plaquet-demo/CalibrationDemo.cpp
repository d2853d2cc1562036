// The calibration workflow driven through the real dialogs.
#include "CalibrationDemo.h"

#include "TablePhoto.h"
#include "app/CPlaquetDlg.h"
#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/CViewDlg.h"
#include "calibdialog/GarrowModule.h"
#include "calibdialog/NinePointCalibUI.h"
#include "camera/CameraModule.h"
#include "settings/AppState.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace plaquet {

namespace {

bool save(QWidget& w, const QString& path) {
    if (w.grab().save(path)) {
        std::printf("plaquet-demo: screenshot saved to %s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "plaquet-demo: cannot write %s\n", qPrintable(path));
    return false;
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

int runCalibrationDemo(CPlaquetDlg& dlg, const QString& outDir) {
    const QDir out(outDir);
    // Messages of the libraries go to the console: nobody is there to answer.
    oculon::cameraMessage() = [](const std::string& t) {
        std::printf("plaquet-demo: camera says: %s\n", t.c_str());
    };
    std::vector<std::string> said;
    garrow::messageBox() = [&](QWidget*, const QString&, const QString& t) {
        said.push_back(t.toStdString());
    };

    const MachineParameters& machine = appState().machine;
    double W = machine.workWidthMm(), H = machine.workHeightMm();
    if (W < 10 || H < 10) {
        W = 1200;
        H = 900;
    }
    Dll_Calib_NinePointCalibUI_SetMacRange(W, H);
    if (Dll_Calib_NinePointCalibUI_InitCalibrate() == -1 ||
        Dll_Calib_NinePointCalibUI_CreateModalDlg() != 1 || !garrow::module().dialog) {
        std::fprintf(stderr, "plaquet-demo: the calibration dialog did not open\n");
        return 1;
    }
    CNinePointCalibDlg& calib = *garrow::module().dialog;
    settle();

    // "Cut Cross": with a companion it photographs the crosses itself; the
    // demo has none yet, so it lays the same photograph beside the program.
    calib.cutCross();
    dlg.setWindowState(Qt::WindowNoState);
    const double m = garrow::module().gridMarginMm;
    std::vector<cv::Point2d> crosses;
    for (double y : {m, H / 2, H - m})
        for (double x : {m, W / 2, W - m})
            crosses.emplace_back(x, y);
    const std::string photo = garrow::module().file("Image_Read.jpg");
    // A hide with a hole lies on the table, for the hide demo that follows.
    if (std::string e = companion::writeTablePhoto(photo, crosses, companion::demoHide(W, H));
        !e.empty()) {
        std::fprintf(stderr, "plaquet-demo: %s: %s\n", photo.c_str(), e.c_str());
        return 1;
    }
    calib.getImage();
    settle();
    if (!calib.view()->pictureLoaded()) {
        std::fprintf(stderr, "plaquet-demo: Get Image showed no photograph\n");
        return 1;
    }
    if (!save(calib, out.absoluteFilePath("calibration_photo.png")))
        return 1;

    // The operator clicks each cross and gives it its number.
    const auto table = companion::tableView(W, H);
    CViewDlg& view = *calib.view();
    int next = 0;
    CViewDlg::askNumber = [&](CViewDlg&) { return std::optional<int>(++next); };
    view.grab();
    const garrow::ViewMapping& map = view.mapping();
    for (const auto& c : crosses) {
        const cv::Point2d px = table.pixel(c.x, c.y);
        const double upY = table.heightPx - px.y;  // the view counts rows upwards
        const QPoint at(int(std::lround((px.x - map.offsetX) / map.scale)),
                        int(std::lround(map.clientHeight - (upY - map.offsetY) / map.scale)));
        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
        view.grab();
        settle();
    }
    CViewDlg::askNumber = nullptr;
    if (!save(calib, out.absoluteFilePath("calibration_marks.png")))
        return 1;

    said.clear();
    calib.calibrate();
    if (!Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk()) {
        std::fprintf(stderr, "plaquet-demo: the calibration failed (%s)\n",
                     said.empty() ? "no message" : said[0].c_str());
        return 1;
    }
    calib.hide();
    std::printf("plaquet-demo: calibrated from the synthetic photograph\n");

    // "拍照": the rectified photograph under the layout.
    const int r = Dll_Calib_NinePointCalibUI_GetCurCalibImage();
    settle();
    if (r != 1 || dlg.canvas()->photoState() == 0) {
        std::fprintf(stderr, "plaquet-demo: the calibrated photograph did not arrive (%d)\n", r);
        return 1;
    }
    dlg.canvas()->redrawAll();
    settle();
    return save(dlg, out.absoluteFilePath("main_window_photo.png")) ? 0 : 1;
}

} // namespace plaquet
