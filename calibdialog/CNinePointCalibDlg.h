// The nine-point calibration dialog: cut the crosses, open the camera
// parameters, take the photograph, calibrate from the numbered marks.
#pragma once

#include <QDialog>

class CViewDlg;
class QPushButton;

class CNinePointCalibDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kFrame = 7001,
        kCutCross = 7004,
        kCamSet = 7007,
        kGetImage = 7000,
        kCalibrate = 7002,
        kExit = 7006,
        kStopCut = 7005,
        kTestCalibrate = 7003,
    };

    explicit CNinePointCalibDlg(QWidget* parent = nullptr);

    CViewDlg* view() const { return mView; }
    bool crossesCut() const { return mCut; }

    void cutCross();
    void cameraSettings();
    void getImage();
    void calibrate();
    void testCalibrate();

private:
    QPushButton* button(int id, int x, int y, int w, int h, const QString& caption);

    CViewDlg* mView = nullptr;
    bool mCut = false;
    double mStepXMm = 0, mStepYMm = 0, mOriginXMm = 0, mOriginYMm = 0;
};
