// The station's camera as the operator meets it, with Aravis's fake GigE
// Vision camera on loopback as the camera: plugged in after the program
// started, its exposure tried and cancelled in the camera settings, and
// frozen while 拍照 waits for it. Every step goes through the window system.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "app/CBlockInfo.h"
#include "app/CMoreSetDlg.h"
#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/GarrowModule.h"
#include "camera/CameraModule.h"
#include "camera/sdk/KivCameraSdk.h"
#include "camera/ui/CDialogCameraHIK.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "workspace/ui/CITSViewDlg.h"

#include "../WidgetFind.h"
#include "../camera/FakeCamera.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSlider>

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace plaquet::op {
namespace {

namespace fs = std::filesystem;
using test::FakeCamera;

constexpr int kWidthPx = 640, kHeightPx = 480;

/// The settings the station starts with: a photograph waits at most a
/// second for a frame, so a frozen camera is noticed soon.
const char* const kCameraSettings = "[CameraPara]\nframeTimeoutMs=1000\n";

/// Skips the case (with the reason) where the fake camera or the camera
/// layer is missing.
#define SKIP_WITHOUT_FAKE_CAMERA()                                                                 \
    if (FakeCamera::binaryPath().empty())                                                          \
        GTEST_SKIP() << FakeCamera::kBinary << " is not installed (package aravis-tools)";         \
    if (!fs::exists(std::string(PLAQUET_BIN_DIR) + "/" + KCS_MODULE_FILE))                         \
        GTEST_SKIP() << KCS_MODULE_FILE << " was not built (no Aravis)";

std::string startCamera(FakeCamera& fake, const std::string& serial) {
    std::string why = fake.start(serial);
    if (why.empty())
        why = fake.configure(kWidthPx, kHeightPx);
    return why;
}

/// A calibration of the camera's photographs (an exact grid: the rectified
/// photograph is the photograph) in the program's configuration folder.
void calibrate(ProgramUnderTest& program) {
    std::vector<CalibPoint> points;
    for (double y : {80.0, 240.0, 400.0})
        for (double x : {100.0, 320.0, 540.0})
            points.push_back({int32_t(points.size()), x, y});
    ASSERT_EQ(garrow::module().handler->CalibrateNinePoint(
                  program.configFolder() + "Calib_CalibLib.ini", points, kWidthPx, kHeightPx, 1400,
                  700, 100, 100),
              1);
}

/// 设置 → 启用相机 → OK: 拍照 can be pressed.
void switchCameraOn(ProgramUnderTest& program) {
    Answer settings = Answer::when<CMoreSetDlg>([](CMoreSetDlg& dlg) {
        auto* useCamera = test::byTextId<QCheckBox>(&dlg, 1099);
        if (!useCamera->isChecked())
            click(useCamera);
        screenshot("camera-on");
        click(test::byTextId<QAbstractButton>(&dlg, 1));
        if (dlg.isVisible())
            ADD_FAILURE() << "OK did not close the settings";
    });
    click(program.toolbarButton(CBlockInfo::kSettings));
    ASSERT_TRUE(settings.wait());
    ASSERT_TRUE(program.toolbarButton(CBlockInfo::kPhotograph)->isEnabled());
}

/// 拍照, answering the message boxes it brings; their texts ("" when none came).
QString photograph(ProgramUnderTest& program) {
    MessageBoxes boxes({QMessageBox::Ok});
    click(program.toolbarButton(CBlockInfo::kPhotograph));
    waitFor([] {
        return windowsOf<QProgressDialog>().isEmpty() && windowsOf<QMessageBox>().isEmpty();
    });
    return boxes.texts().join('\n');
}

/// Whether the rectified photograph handed to the canvas shows something
/// (the fake camera's test pattern), not a black or empty picture.
bool showsAPicture(const std::string& path) {
    const QImage image(QString::fromStdString(path));
    if (image.width() != kWidthPx || image.height() != kHeightPx)
        return false;
    int lit = 0;
    for (int y = 0; y < image.height(); y += 16)
        for (int x = 0; x < image.width(); x += 16)
            lit += qGray(image.pixel(x, y)) > 16;
    return lit > 100;
}

/// The calibration and camera files as the program folder holds them (name
/// to modification time; absent files are left out).
std::map<std::string, fs::file_time_type> programFolderFiles() {
    std::map<std::string, fs::file_time_type> files;
    for (const char* name : {"CameraManagerPara.ini", "NinePointCalibCfg.ini", "Calib_CalibLib.ini",
                             "Image_CalibBefore.jpg", "Image_CalibAfter.bmp", "Image_Save.bmp"}) {
        std::error_code ec;
        const auto stamp = fs::last_write_time(fs::path(PLAQUET_BIN_DIR) / name, ec);
        if (!ec)
            files[name] = stamp;
    }
    return files;
}

// No camera at start: 拍照 says that there is no photograph and lays nothing
// under the layout. The camera is plugged in; the next 拍照 finds it and the
// photograph shows. Nothing of it lands in the program folder.
TEST(OperatorCamera, ACameraPluggedInAfterTheStartIsUsedAtTheNextPhotograph) {
    SKIP_WITHOUT_FAKE_CAMERA();
    FakeCamera fake;
    const auto programFiles = programFolderFiles();
    ProgramUnderTest program({.cameraSettings = kCameraSettings});
    CPlaquetDlg& main = program.window();
    calibrate(program);
    switchCameraOn(program);

    const QString none = photograph(program);
    EXPECT_EQ(none, garrow::text(40105)) << "拍照 without a camera said no clear reason";
    EXPECT_EQ(main.canvas()->photoState(), 0) << "a picture was laid under the layout";
    EXPECT_FALSE(fs::exists(program.configFolder() + "Image_CalibAfter.bmp"));
    ASSERT_EQ(program.cameraMessages().size(), 1u);
    EXPECT_EQ(program.cameraMessages()[0], oculon::cameraText(10007));
    screenshot("no-camera");

    ASSERT_EQ(startCamera(fake, "PLQOP1"), "");
    const QString said = photograph(program);
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    ASSERT_TRUE(waitFor([&] { return main.canvas()->photoState() != 0; }))
        << "拍照 did not find the camera plugged in after the start";
    EXPECT_TRUE(showsAPicture(program.configFolder() + "Image_CalibAfter.bmp"));
    screenshot("photograph-under-layout");
    EXPECT_EQ(programFolderFiles(), programFiles);
}

// Cam Set in the calibration window: the operator moves the exposure slider,
// the camera takes the new exposure, and he cancels. The camera's exposure is exactly what it
// was (12.345 ms, which the dialog's whole milliseconds cannot show).
TEST(OperatorCamera, CancelInTheCameraSettingsPutsTheExposureBack) {
    SKIP_WITHOUT_FAKE_CAMERA();
    FakeCamera fake;
    ASSERT_EQ(startCamera(fake, "PLQOP2"), "");
    ASSERT_EQ(fake.setFloat("ExposureTimeAbs", 12345), "");
    ASSERT_DOUBLE_EQ(fake.exposureUs(), 12345);
    ProgramUnderTest program({.cameraSettings = kCameraSettings});

    Answer settings = Answer::when<CMoreSetDlg>([](CMoreSetDlg& dlg) {
        auto* useCamera = test::byTextId<QCheckBox>(&dlg, 1099); // 启用相机
        if (!useCamera->isChecked())
            click(useCamera);
        click(test::byTextId<QAbstractButton>(&dlg, 1086)); // 标定
        if (dlg.isVisible())
            ADD_FAILURE() << "标定 did not close the settings";
    });
    click(program.toolbarButton(CBlockInfo::kSettings));
    ASSERT_TRUE(settings.wait());
    auto* calib = waitForWindow<CNinePointCalibDlg>();
    ASSERT_NE(calib, nullptr) << "标定 opened no calibration window";

    double whileOpen = -1;
    int shown = -1;
    Answer camSet = Answer::when<CDialogCameraHIK>([&](CDialogCameraHIK& dlg) {
        auto* exposure = test::byControlId<QSlider>(&dlg, 9002);
        // A click right of the handle moves it a page; the keys a step each.
        click(exposure, QPoint(exposure->width() - 4, exposure->height() / 2));
        key(exposure, Qt::Key_Right);
        key(exposure, Qt::Key_Right);
        shown = exposure->value();
        // Read as a second client of the camera, which takes seconds while
        // the program controls it: once here, once after Cancel.
        whileOpen = fake.exposureUs();
        screenshot("exposure-changed");
        click(test::byTextId<QAbstractButton>(&dlg, 9001)); // 取消
    });
    click(test::byControlId<QAbstractButton>(calib, CNinePointCalibDlg::kCamSet));
    ASSERT_TRUE(camSet.wait()) << "Cam Set opened no camera settings";
    ASSERT_TRUE(waitFor([] { return windowsOf<CDialogCameraHIK>().isEmpty(); }));
    EXPECT_GT(shown, 12);
    EXPECT_EQ(whileOpen, shown * 1000.0) << "the camera did not take the exposure while moved";
    EXPECT_EQ(fake.exposureUs(), 12345) << "Cancel did not put the camera's exposure back";
    screenshot("cancelled");
    click(test::byControlId<QAbstractButton>(calib, CNinePointCalibDlg::kExit));
}

// The camera freezes (no frames, no answers) between two photographs. 拍照
// shows its progress window, the main window keeps painting meanwhile (a
// 5 ms timer measures the event loop's longest stall), the operator is told
// why there is no photograph and the old one stays; the program then closes
// without waiting for the camera.
TEST(OperatorCamera, AFrozenCameraIsReportedWhileTheWindowKeepsPainting) {
    SKIP_WITHOUT_FAKE_CAMERA();
    FakeCamera fake;
    ASSERT_EQ(startCamera(fake, "PLQOP3"), "");
    auto program = std::make_unique<ProgramUnderTest>(
        ProgramUnderTest::Options{.cameraSettings = kCameraSettings});
    CPlaquetDlg& main = program->window();
    calibrate(*program);
    switchCameraOn(*program);
    ASSERT_EQ(photograph(*program), "");
    ASSERT_TRUE(waitFor([&] { return main.canvas()->photoState() != 0; }));
    const auto before = fs::last_write_time(program->configFolder() + "Image_CalibAfter.bmp");

    fake.freeze(true);
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    bool measuring = true, progressShown = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!measuring)
            return;
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
        if (!progressShown && !windowsOf<QProgressDialog>().isEmpty()) {
            progressShown = true;
            screenshot("progress");
            last = clock.elapsed(); // the screenshot is the test's own stall
        }
    });
    QString said;
    Answer box = Answer::when<QMessageBox>([&](QMessageBox& b) {
        measuring = false;
        said = b.text();
        screenshot("frozen-camera-message");
        click(b.button(QMessageBox::Ok));
    });
    clock.start();
    probe.start(5);
    click(program->toolbarButton(CBlockInfo::kPhotograph));
    ASSERT_TRUE(box.wait());
    const qint64 waited = clock.elapsed();
    probe.stop();
    std::printf("拍照 on a frozen camera: message after %lld ms, longest event-loop stall %lld "
                "ms: %s\n",
                static_cast<long long>(waited), static_cast<long long>(longest),
                said.toStdString().c_str());
    EXPECT_TRUE(progressShown) << "no progress window while the photograph waited";
    EXPECT_LT(longest, 500) << "the window stopped painting while the camera hung";
    // The reason names the camera: no frame in time, only incomplete frames
    // (frozen in the middle of one) or no answer at all.
    bool saidWhy = false;
    for (int id : {10008, 10009, 10010}) {
        const QString reason =
            QString::fromStdString(oculon::cameraText(id)).replace("%1", QStringLiteral("PLQOP3"));
        const qsizetype variable = reason.indexOf("%2");
        saidWhy = saidWhy || said.startsWith(variable < 0 ? reason : reason.left(variable));
    }
    EXPECT_TRUE(saidWhy) << "the message does not say why: " << said.toStdString();
    EXPECT_NE(main.canvas()->photoState(), 0) << "the photograph before stays";
    EXPECT_EQ(fs::last_write_time(program->configFolder() + "Image_CalibAfter.bmp"), before);

    // Closing (the close box): once the quit question is answered, the
    // program ends, its camera use with it.
    MessageBoxes answers;
    main.close();
    ASSERT_TRUE(answers.said(QString::fromStdString(appState().text(textid::kQuitQuestion))));
    ASSERT_FALSE(main.isVisible());
    QElapsedTimer closing;
    closing.start();
    program.reset();
    const qint64 closeMs = closing.elapsed();
    std::printf("closing the program with the camera frozen: %lld ms after the quit question\n",
                static_cast<long long>(closeMs));
    EXPECT_LT(closeMs, 1000);
    fake.freeze(false);
}

} // namespace
} // namespace plaquet::op
