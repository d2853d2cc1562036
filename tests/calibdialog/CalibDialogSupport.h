// Shared set-up of the calibration library tests: the library's files in a
// fresh folder, no camera layer (the camera works on files), messages and
// number questions answered by the test, a receiver for the two events.
#pragma once

#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/CalibMessages.h"
#include "calibdialog/GarrowModule.h"
#include "calibdialog/NinePointCalibUI.h"
#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"

#include "../platform/TempDir.h"

#include <QObject>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plaquet::test {

/// Records the events of the calibration library, as the main window gets them.
class CalibReceiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Type(WM_CALIB_CUT_CROSS)) {
            crosses.push_back(static_cast<CalibCutCrossEvent*>(e)->points());
            return true;
        }
        if (e->type() == QEvent::Type(WM_CALIB_IMAGE_READY)) {
            images.push_back(static_cast<CalibImageReadyEvent*>(e)->info());
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::array<double, 18>> crosses;
    std::vector<CalibImageInfo> images;
};

class CalibDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        oculon::releaseCameraSdk();
        oculon::setCameraSdkPath("/nonexistent/KivCameraSdk.so");
        oculon::cameraMessage() = [this](const std::string& t) { cameraMessages.push_back(t); };
        garrow::messageBox() = [this](QWidget*, const QString&, const QString& t) {
            messages.push_back(t.toStdString());
        };
        Dll_Calib_NinePointCalibUI_UnInitCalibrate();
        garrow::restartIn(dir.path());
        garrow::module().handler->LoadCalibParam("");  // uncalibrated
        Dll_Calib_NinePointCalibUI_SetWin(&receiver);
    }
    void TearDown() override {
        if (auto* d = garrow::module().dialog.data())
            delete d;
        Dll_Calib_NinePointCalibUI_UnInitCalibrate();
        Dll_Calib_NinePointCalibUI_SetWin(nullptr);
        oculon::setCameraSdkPath({});
    }

    TempDir dir;
    CalibReceiver receiver;
    std::vector<std::string> messages;
    std::vector<std::string> cameraMessages;
};

}  // namespace plaquet::test
