// The whole calibration without a machine or a camera: the dialog asks for
// the crosses, the companion simulator (a real process) "cuts" them and
// writes the table's photograph, the camera falls back to that file, the
// crosses are clicked to the pixel and numbered, the calibration runs, and
// the rectified photograph is checked against the known perspective over the
// whole table.
#include "CalibDialogSupport.h"

#include "TablePhoto.h"
#include "calibcore/CalibrateHandler.h"
#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/CViewDlg.h"
#include "io/core/CompanionExport.h"
#include "platform/CompanionPeer.h"
#include "settings/CompanionReceiver.h"

#include "../tools/SimulatorProcess.h"

#include <QApplication>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>

using namespace plaquet;
using namespace plaquet::test;

namespace {

// The main window's part: crosses go to the companion as message 23.
class ForwardingReceiver : public CalibReceiver {
public:
    explicit ForwardingReceiver(CompanionPeer& peer) : mPeer(peer) {}
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Type(WM_CALIB_CUT_CROSS)) {
            const auto& p = static_cast<CalibCutCrossEvent*>(e)->points();
            CalibrationCrosses c;
            for (size_t i = 0; i < 9; ++i)
                c[i] = {p[2 * i], p[2 * i + 1]};
            delivered = mPeer.send(kCompanionCrosses, encodeCrosses(c)).delivered();
        }
        return CalibReceiver::event(e);
    }
    bool delivered = false;

private:
    CompanionPeer& mPeer;
};

}  // namespace

TEST_F(CalibDialogTest, EndToEndOnTheSyntheticPhotograph) {
    Simulator sim(dir, {"--photo-dir", dir.path(), "--no-answer"});
    CompanionPeer peer(dir.file(kCompanionSocketName));
    ForwardingReceiver window(peer);
    Dll_Calib_NinePointCalibUI_SetWin(&window);
    const double W = 3000, H = 1600;
    Dll_Calib_NinePointCalibUI_SetMacRange(W, H);

    CNinePointCalibDlg dlg;
    dlg.cutCross();
    ASSERT_TRUE(window.delivered) << sim.log_();
    ASSERT_TRUE(std::filesystem::exists(dir.file("Image_Read.jpg"))) << sim.log_();
    dlg.getImage();
    ASSERT_TRUE(messages.empty()) << messages[0];
    ASSERT_TRUE(dlg.view()->pictureLoaded());

    // The operator's clicks: each cross to the nearest pixel, on a view
    // showing the photograph 1:1, numbered row by row from the top left.
    const auto table = plaquet::companion::tableView(W, H);
    CViewDlg* view = dlg.view();
    view->resize(table.widthPx, table.heightPx);
    view->grab();
    ASSERT_DOUBLE_EQ(view->mapping().scale, 1.0);
    int next = 0;
    CViewDlg::askNumber = [&](CViewDlg&) { return std::optional<int>(++next); };
    const double m = garrow::module().gridMarginMm;
    for (double y : {m, H / 2, H - m})
        for (double x : {m, W / 2, W - m}) {
            const cv::Point2d p = table.pixel(x, y);
            QTest::mouseClick(view, Qt::LeftButton, {},
                              QPoint(int(std::lround(p.x)), int(std::lround(p.y))));
            view->grab();
            QApplication::processEvents();
        }
    CViewDlg::askNumber = nullptr;
    ASSERT_EQ(view->marks().size(), 9u);
    dlg.calibrate();
    ASSERT_EQ(messages, std::vector<std::string>{"40111"});
    ASSERT_TRUE(Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk());

    // "拍照": the camera falls back to the same file; the rectified bitmap
    // and its machine area reach the main window.
    ASSERT_EQ(Dll_Calib_NinePointCalibUI_GetCurCalibImage(), 1);
    ASSERT_EQ(window.images.size(), 1u);
    const CalibImageInfo info = window.images[0];
    EXPECT_EQ(info.path, dir.file("Image_CalibAfter.bmp"));
    cv::Mat rectified = cv::imread(info.path, cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(rectified.size(), cv::Size(table.widthPx, table.heightPx));

    // Residual over the whole table: where a machine point lands in the
    // rectified photograph against where its machine area says it must be.
    auto* handler = dynamic_cast<tarnel::CalibrateHandler*>(garrow::module().handler.get());
    ASSERT_TRUE(handler);
    const auto& h = handler->homography();  // (row, column) to the ideal grid
    const double pxPerMmX = table.widthPx / info.width, pxPerMmY = table.heightPx / info.height;
    auto expected = [&](double x, double y) {
        return cv::Point2d((x - info.minX) * pxPerMmX, (y - info.minY) * pxPerMmY);
    };
    double worstMm = 0;
    for (double y = 0; y <= H; y += 50)
        for (double x = 0; x <= W; x += 50) {
            const cv::Point2d p = table.pixel(x, y);
            const double w = h[6] * p.y + h[7] * p.x + h[8];
            const cv::Point2d got((h[3] * p.y + h[4] * p.x + h[5]) / w,
                                  (h[0] * p.y + h[1] * p.x + h[2]) / w);
            const cv::Point2d want = expected(x, y);
            worstMm = std::max(worstMm, std::hypot((got.x - want.x) / pxPerMmX,
                                                   (got.y - want.y) / pxPerMmY));
        }
    const double pixelMm = 1 / std::min(pxPerMmX, pxPerMmY);
    std::printf("end-to-end residual over the %g x %g mm table: %.3f mm (pixel size %.3f mm)\n", W,
                H, worstMm, pixelMm);
    RecordProperty("residual_mm", std::to_string(worstMm));
    RecordProperty("pixel_mm", std::to_string(pixelMm));
    EXPECT_LT(worstMm, pixelMm);

    // The bitmap itself: the middle cross sits where its machine position says.
    const cv::Point2d mid = expected(W / 2, H / 2);
    const int r = 40;
    cv::Mat window40 = rectified(cv::Rect(int(mid.x) - r, int(mid.y) - r, 2 * r + 1, 2 * r + 1));
    cv::Mat dark = window40 < 80;
    cv::Moments mo = cv::moments(dark, true);
    ASSERT_GT(mo.m00, 50);
    EXPECT_NEAR(int(mid.x) - r + mo.m10 / mo.m00, mid.x, 1.5);
    EXPECT_NEAR(int(mid.y) - r + mo.m01 / mo.m00, mid.y, 1.5);
}
