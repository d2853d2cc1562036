// The main window's side of the calibration library: the rectified
// photograph reaches the canvas, crosses go to a real companion process (and
// the simulator photographs them), "拍照" without a calibration, and "标定".
#include "app/CalibrationLink.h"
#include "app/CBlockInfo.h"
#include "app/CMoreSetDlg.h"
#include "app/CPlaquetDlg.h"
#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/GarrowModule.h"
#include "calibdialog/NinePointCalibUI.h"
#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"
#include "platform/LocalSocket.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "workspace/ui/CITSViewDlg.h"

#include "../platform/TempDir.h"
#include "../tools/SimulatorProcess.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

namespace plaquet {
namespace {

// The camera SDK path points at nothing, so no camera is found. Camera and calibration message
// boxes are silenced, and CalibrationLink messages are collected in shown. The calibration module
// restarts inside the temporary directory.
class CalibrationLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        oculon::releaseCameraSdk();
        oculon::setCameraSdkPath("/nonexistent/KivCameraSdk.so");  // no camera: files only
        oculon::cameraMessage() = [](const std::string&) {};
        garrow::messageBox() = [](QWidget*, const QString&, const QString&) {};
        CalibrationLink::showMessage = [this](QWidget*, const QString& t) { shown.push_back(t); };
        garrow::restartIn(dir.path());
        garrow::module().handler->LoadCalibParam("");
    }
    void TearDown() override {
        // Deletes the calibration dialog a test may have opened, then restores the camera path and
        // the setting.
        delete garrow::module().dialog.data();
        oculon::setCameraSdkPath({});
        appState().settings.use_camera = 0;
    }
    test::TempDir dir;
    std::vector<QString> shown;
};

TEST_F(CalibrationLinkTest, PhotographReachesTheCanvas) {
    CPlaquetDlg dlg;
    ASSERT_TRUE(dlg.findChild<CalibrationLink*>());
    const std::string bmp = dir.write("Image_CalibAfter.bmp", "BM");
    // sendEvent delivers the event synchronously, so the canvas state can be checked straight
    // after.
    CalibImageReadyEvent ready(CalibImageInfo{bmp, -180, -40, 3360, 2100});
    QCoreApplication::sendEvent(&dlg, &ready);
    EXPECT_EQ(dlg.canvas()->photoState(), 3);
}

TEST_F(CalibrationLinkTest, CrossesGoToTheCompanionWhichPhotographsThem) {
    CPlaquetDlg dlg;
    dlg.show();
    // Nine x, y pairs, one per cross.
    std::array<double, 18> crosses{100, 1500, 1500, 1500, 2900, 1500, 2900, 800, 1500,
                                   800, 100,  800,  100,  100,  1500, 100,  2900, 100};
    CalibCutCrossEvent cut(crosses);
    // With no companion connected, the window must stay normal.
    QCoreApplication::sendEvent(&dlg, &cut);  // no companion: nothing happens
    EXPECT_FALSE(dlg.isMinimized());

    // The simulator writes received crosses under out/ and places a photograph in the directory.
    // Sending the same event again must produce both files and minimise the window.
    test::Simulator sim(dir, {"--photo-dir", dir.path(), "--no-answer"});
    dlg.startCompanion(dir.file(kCompanionSocketName));
    QCoreApplication::sendEvent(&dlg, &cut);
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/crosses-0001.json"))) << sim.log_();
    EXPECT_TRUE(std::filesystem::exists(dir.file("Image_Read.jpg"))) << sim.log_();
    EXPECT_TRUE(dlg.isMinimized());
}

// The photograph button follows use_camera at construction. With no calibration, a click shows the
// not-calibrated text from the language table. The installed runCalibration hook returns true on
// both calls and leaves one visible calibration dialog.
TEST_F(CalibrationLinkTest, PhotographButtonAndCalibrateCommand) {
    appState().settings.use_camera = 0;
    {
        CPlaquetDlg off;
        EXPECT_FALSE(off.toolbar()->button(CBlockInfo::kPhotograph)->isEnabled());
    }
    appState().settings.use_camera = 1;
    CPlaquetDlg dlg;
    QPushButton* photo = dlg.toolbar()->button(CBlockInfo::kPhotograph);
    ASSERT_TRUE(photo->isEnabled());
    appState().language.add(textid::kNotCalibrated, "尚未标定");
    QTest::mouseClick(photo, Qt::LeftButton);
    EXPECT_EQ(shown, std::vector<QString>{"尚未标定"}) << "in the interface language";
    EXPECT_FALSE(Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk());

    // "标定" of the settings dialog opens the calibration dialog, once.
    ASSERT_TRUE(CMoreSetDlg::runCalibration);
    EXPECT_TRUE(CMoreSetDlg::runCalibration(&dlg));
    EXPECT_TRUE(CMoreSetDlg::runCalibration(&dlg));
    ASSERT_TRUE(garrow::module().dialog);
    EXPECT_TRUE(garrow::module().dialog->isVisible());
}

}  // namespace
}  // namespace plaquet
