// The camera parameter dialog offscreen: live changes, Cancel restoring the
// values of opening, the gain range with and without the camera layer.
#include "CameraTestSupport.h"

#include "../WidgetFind.h"
#include "FakeCamera.h"
#include "camera/KivVisionCameraManager.h"
#include "camera/VisionCameraHIK.h"
#include "camera/ui/CDialogCameraHIK.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

using namespace plaquet::test;

namespace {

// Gathers the dialog's controls by their numeric ids. A control that is not found leaves its
// pointer null, so a test checks the pointers before it uses them.
struct DialogControls {
    explicit DialogControls(QWidget* d)
        : exposure(byControlId<QSlider>(d, 9002)), gain(byControlId<QSlider>(d, 9003)),
          rotation(byControlId<QComboBox>(d, 9004)), mirror(byControlId<QComboBox>(d, 9009)),
          exposureText(byControlId<QLabel>(d, 9010)), gainText(byControlId<QLabel>(d, 9011)),
          ok(byTextId<QPushButton>(d, 9013)), cancel(byTextId<QPushButton>(d, 9001)) {}
    QSlider *exposure, *gain;
    QComboBox *rotation, *mirror;
    QLabel *exposureText, *gainText;
    QPushButton *ok, *cancel;
};

// Steps the slider one position at a time while it is held down, so every position in between
// reaches the dialog the way a user's drag would. The target must lie inside the slider's range:
// Qt clamps positions to that range, so an outside target is never reached and the loop does not
// end.
void drag(QSlider* slider, int to) {
    slider->setSliderDown(true);
    while (slider->sliderPosition() != to)
        slider->setSliderPosition(slider->sliderPosition() + (to > slider->sliderPosition() ? 1 : -1));
    slider->setSliderDown(false);
}

}  // namespace

TEST_F(CameraTest, DialogWithoutTheCameraLayerChangesModesAndShowsOnlyTheGain) {
    useCameraLayer(false);
    // The checks below read these values back as exposure 10, gain 7, rotation 0 and mirror 1.
    oculon::cameraSettings() = {3, 10, 7, 0, 1, "", 3000};
    VisionCameraHIK camera;
    camera.LoadCameraPara();
    CDialogCameraHIK dialog(&camera);
    DialogControls ui(&dialog);
    ASSERT_TRUE(ui.exposure && ui.gain && ui.rotation && ui.mirror && ui.ok && ui.cancel);
    EXPECT_EQ(dialog.windowTitle(), "9000");  // no text: its id
    EXPECT_EQ(ui.rotation->itemText(0), "No rotation");
    EXPECT_EQ(ui.mirror->count(), 4);
    EXPECT_EQ(ui.mirror->currentIndex(), 1);
    EXPECT_EQ(ui.exposure->minimum(), 1);
    EXPECT_EQ(ui.exposure->maximum(), 300);
    EXPECT_EQ(ui.exposureText->text(), "10");
    // Without the camera layer the gain range is a fixed 1 to 255, not one read from a camera.
    EXPECT_EQ(std::make_pair(ui.gain->minimum(), ui.gain->maximum()), std::make_pair(1, 255));

    // The label follows the slider, but the camera's gain and the stored gain both stay at 7, so
    // this mode only shows the gain.
    drag(ui.gain, 30);
    EXPECT_EQ(ui.gainText->text(), "30");
    EXPECT_EQ(camera.Gain(), 7);
    EXPECT_EQ(oculon::cameraSettings().gainHIK, 7);

    // The exposure is stored in both the camera object and the settings, ready for the next
    // opening.
    drag(ui.exposure, 20);  // not grabbing: stored for the next opening
    EXPECT_EQ(ui.exposureText->text(), "20");
    int ms = 0;
    camera.GetExposure(ms);
    EXPECT_EQ(ms, 20);
    EXPECT_EQ(oculon::cameraSettings().exposureHIK, 20);

    ui.rotation->setCurrentIndex(1);
    ui.mirror->setCurrentIndex(3);
    EXPECT_EQ(camera.RotateMode(), 1);
    EXPECT_EQ(camera.MirrorMode(), 3);
    EXPECT_EQ(oculon::cameraSettings().mirrorModeHIK, 3);

    // Cancel puts back the values of opening: mirror 1, rotation 0 and exposure 10, in both the
    // camera and the settings.
    ui.cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(camera.MirrorMode(), 1);
    EXPECT_EQ(camera.RotateMode(), 0);
    EXPECT_EQ(oculon::cameraSettings().mirrorModeHIK, 1);
    EXPECT_EQ(oculon::cameraSettings().rotateModeHIK, 0);
    EXPECT_EQ(oculon::cameraSettings().exposureHIK, 10);

    // A fresh dialog on the same camera shows that OK keeps a change that Cancel would have
    // undone.
    CDialogCameraHIK again(&camera);
    DialogControls ui2(&again);
    ui2.mirror->setCurrentIndex(2);
    ui2.ok->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(oculon::cameraSettings().mirrorModeHIK, 2);
}

TEST_F(CameraTest, DialogExposureAndGainReachTheFakeCamera) {
    if (FakeCamera::binaryPath().empty())
        GTEST_SKIP() << FakeCamera::kBinary << " is not installed (package aravis-tools)";
    if (!std::filesystem::exists(std::string(PLAQUET_BIN_DIR) + "/" + KCS_MODULE_FILE))
        GTEST_SKIP() << KCS_MODULE_FILE << " was not built (no Aravis)";
    FakeCamera fake;
    ASSERT_EQ(fake.start("PLQ0020"), "");
    ASSERT_EQ(fake.configure(64, 48), "");
    useCameraLayer(true);
    ASSERT_TRUE(newManager()->Initialization());
    auto* camera = static_cast<VisionCameraHIK*>(
        static_cast<KivVisionCameraManager*>(manager)->GetCamera(0));
    ASSERT_TRUE(camera->IsGrabbing());
    // The fake camera starts at 10000 µs, and the slider below reads this as 10 ms rather than the
    // stored value.
    ASSERT_DOUBLE_EQ(fake.exposureUs(), 10000);  // the camera's value wins at opening

    bool checked = false;
    CDialogCameraHIK::runModal() = [&](CDialogCameraHIK& dialog) {
        DialogControls ui(&dialog);
        EXPECT_EQ(ui.exposure->value(), 10);
        // With the camera layer, the gain range 0 to 10 comes from the camera.
        EXPECT_EQ(std::make_pair(ui.gain->minimum(), ui.gain->maximum()), std::make_pair(0, 10));
        drag(ui.exposure, 20);
        EXPECT_DOUBLE_EQ(fake.exposureUs(), 20000);
        EXPECT_EQ(oculon::cameraSettings().exposureHIK, 20);
        drag(ui.gain, 4);
        EXPECT_EQ(camera->Gain(), 4);
        EXPECT_EQ(oculon::cameraSettings().gainHIK, 4);
        // Cancel writes the opening exposure (10000 µs) and gain (0) back to the fake camera and
        // the settings.
        ui.cancel->click();
        EXPECT_DOUBLE_EQ(fake.exposureUs(), 10000);
        EXPECT_EQ(oculon::cameraSettings().exposureHIK, 10);
        EXPECT_EQ(oculon::cameraSettings().gainHIK, 0);
        checked = true;
        return dialog.result();
    };
    EXPECT_EQ(manager->CameraParaSetting(0), 0);
    CDialogCameraHIK::runModal() = [](CDialogCameraHIK& d) { return d.exec(); };
    EXPECT_TRUE(checked);
    // The manager is released and its pointer cleared, so nothing else can use or release it
    // again.
    Oculon::Release(manager);
    manager = nullptr;
}

// Cancel leaves the camera as it was: an exposure below a millisecond (which
// the slider shows as 0) is not truncated, whether or not it was moved; the
// camera list shows the station's camera and Search finds it.
TEST_F(CameraTest, DialogCancelKeepsAnExposureBelowAMillisecond) {
    if (FakeCamera::binaryPath().empty())
        GTEST_SKIP() << FakeCamera::kBinary << " is not installed (package aravis-tools)";
    if (!std::filesystem::exists(std::string(PLAQUET_BIN_DIR) + "/" + KCS_MODULE_FILE))
        GTEST_SKIP() << KCS_MODULE_FILE << " was not built (no Aravis)";
    FakeCamera fake;
    ASSERT_EQ(fake.start("PLQ0021"), "");
    ASSERT_EQ(fake.configure(64, 48), "");
    // 500 µs is half a millisecond, so the millisecond slider shows it as 0.
    ASSERT_EQ(fake.setFloat("ExposureTimeAbs", 500), "");
    useCameraLayer(true);
    ASSERT_TRUE(newManager()->Initialization());
    auto* camera = static_cast<VisionCameraHIK*>(
        static_cast<KivVisionCameraManager*>(manager)->GetCamera(0));
    ASSERT_DOUBLE_EQ(fake.exposureUs(), 500);
    {
        // The station's camera is listed; Search finds it on the network.
        CDialogCameraHIK dialog(camera);
        auto* list = byControlId<QComboBox>(&dialog, 9015);
        auto* search = byControlId<QPushButton>(&dialog, 9016);
        ASSERT_TRUE(list && search);
        EXPECT_EQ(list->currentData().toString(), "PLQ0021");
        search->click();
        ASSERT_GE(list->findData(QStringLiteral("PLQ0021")), 0);
        EXPECT_TRUE(list->currentText().startsWith("PLQ0021 ("));
        dialog.reject();
        EXPECT_EQ(camera->Serial(), "PLQ0021");
    }
    // Both paths are checked. If the slider is untouched, Cancel must not write back the slider's
    // 0. If it is moved to 5 ms (5000 µs), Cancel must restore exactly 500 µs rather than a value
    // rounded to whole milliseconds.
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "slider moved" : "untouched");
        CDialogCameraHIK dialog(camera);
        DialogControls ui(&dialog);
        if (moved) {
            drag(ui.exposure, 5);
            EXPECT_DOUBLE_EQ(fake.exposureUs(), 5000);
        }
        ui.cancel->click();
        EXPECT_DOUBLE_EQ(fake.exposureUs(), 500);
        EXPECT_FLOAT_EQ(camera->ExposureUs(), 500);
    }
    Oculon::Release(manager);
    manager = nullptr;
}
