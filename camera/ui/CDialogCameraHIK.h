// Camera parameter dialog: exposure and gain sliders, rotation and mirror
// lists, and the choice of the station's camera among those found. Every
// change acts on the camera at once; Cancel puts back the values the dialog
// opened with, exactly as the camera had them.
#pragma once

#include "camera/OculonExport.h"

#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QSlider;
class VisionCameraHIK;

class OCULON_API CDialogCameraHIK : public QDialog {
    Q_OBJECT
public:
    explicit CDialogCameraHIK(VisionCameraHIK* camera, QWidget* parent = nullptr);

    /// Runs a dialog modally; replaceable so tests can drive the dialog.
    static std::function<int(CDialogCameraHIK&)>& runModal();

    void accept() override;
    void reject() override;

private:
    void onExposureSlider(int value);
    void onGainSlider(int value);
    void onRotation(int index);
    void onMirror(int index);
    void setExposure(int ms);
    void setGain(int gain);
    /// Looks for cameras (off the window's thread) and lists them.
    void searchCameras();
    void onCameraChosen(int index);

    VisionCameraHIK* mCamera;
    int mExposure = 0, mExposureAtOpen = 0;
    int mGain = 0, mGainAtOpen = 0;
    int mRotate = 0, mRotateAtOpen = 0;
    int mMirror = 0, mMirrorAtOpen = 0;
    int mGainMin = 1, mGainMax = 255;
    // The device's own values at opening: Cancel puts these back, not the
    // truncated milliseconds (500 us would become 0).
    float mExposureUsAtOpen = 0, mGainValueAtOpen = 0;
    bool mExposureChanged = false, mGainChanged = false;
    std::string mSerialAtOpen;

    QSlider* mExposureSlider;
    QSlider* mGainSlider;
    QLabel* mExposureText;
    QLabel* mGainText;
    QComboBox* mRotationList;
    QComboBox* mMirrorList;
    QComboBox* mCameraList;
};
