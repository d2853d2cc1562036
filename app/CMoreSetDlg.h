// The settings dialog: spacing, rotation steps, display switches, language
// and camera use; its calibrate button leads to the calibration dialog.
#pragma once

#include "settings/MoreSetValues.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace plaquet {

class CMoreSetDlg : public QDialog {
    Q_OBJECT
public:
    /// Edits `settings` and stores the dialog's keys in the file `path`.
    CMoreSetDlg(Settings& settings, std::string path, QWidget* parent = nullptr);

    /// Runs the calibration dialog modally over `parent`; returns false when
    /// no calibration dialog is available. Replaced by the calibration
    /// library once it is linked (and by tests).
    static std::function<bool(QWidget* parent)> runCalibration;
    /// Opens the fill settings dialog; while unset the "..." button is disabled.
    static std::function<void(QWidget* parent)> openFillSettings;

    /// Valid after OK: what the caller reacts to.
    const MoreSetOutcome& outcome() const { return mOutcome; }
    /// Set when the dialog was closed by the calibrate button.
    bool calibrationRequested() const { return mCalibrate; }

    void accept() override;

private:
    MoreSetValues collect() const;
    void calibrate();

    Settings& mSettings;
    std::string mPath;
    MoreSetOutcome mOutcome;
    bool mCalibrate = false;

    QComboBox* mLanguage;
    QLineEdit* mLayoutDis;
    QLineEdit* mRotate1;
    QLineEdit* mRotate2;
    QCheckBox* mShowGrid;
    QCheckBox* mShowTxt;
    QCheckBox* mAutoLeftRight;
    QCheckBox* mFillPart;
    QPushButton* mFillSettings;
    QCheckBox* mFlagExport;
    QCheckBox* mUseCamera;
    QPushButton* mCalibrateButton;
    QCheckBox* mMinApp;
};

} // namespace plaquet
