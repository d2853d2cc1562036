// The main window's side of the calibration library: it passes the language
// file, the window and the machine range on, forwards the crosses to the
// companion (1064), lays the rectified photograph under the layout (1065),
// runs "拍照" and the settings dialog's "标定", and ends the camera use.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace plaquet {

class CPlaquetDlg;

class CalibrationLink : public QObject {
    Q_OBJECT
public:
    /// Owned by `window` (its child); created once the window's panels exist.
    explicit CalibrationLink(CPlaquetDlg& window);
    ~CalibrationLink() override;

    /// "拍照": the calibration library is initialised on first use; with a
    /// calibration the library photographs, rectifies and sends 1065,
    /// otherwise the operator is told that there is no calibration yet.
    void photograph();
    /// The machine range of the current machine parameters to the library.
    void updateMachineRange();

    /// Shows a message over the main window; replaceable (tests answer it).
    static std::function<void(QWidget* parent, const QString& text)> showMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hookCompanion();
    void updatePhotographButton();

    CPlaquetDlg& mWindow;
    bool mInitialised = false;
    bool mOwnsRunCalibration = false;
    QObject* mHookedCompanion = nullptr;
};

}  // namespace plaquet
