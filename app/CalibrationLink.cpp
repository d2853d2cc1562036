// Wiring between the main window and the calibration library.
#include "CalibrationLink.h"

#include "CBlockInfo.h"
#include "CMoreSetDlg.h"
#include "CPlaquetDlg.h"
#include "calibdialog/NinePointCalibUI.h"
#include "io/core/CompanionExport.h"
#include "io/ui/CompanionLink.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace plaquet {

// The default shows the text in an information box captioned with the program title; being a
// replaceable static, callers can route messages elsewhere.
std::function<void(QWidget*, const QString&)> CalibrationLink::showMessage =
    [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QString::fromUtf8(kProgramTitle), text);
    };

// The link is parented to the window and so is destroyed with it. The library receives the
// language, the configuration folder and the window before any calibration call. The filter on the
// window lets eventFilter below handle the calibration events sent there.
CalibrationLink::CalibrationLink(CPlaquetDlg& window) : QObject(&window), mWindow(window) {
    const std::string language = appState().languagePath();
    Dll_Calib_NinePointCalibUI_SetLanAndSetFile(language.c_str(), 1);
    // The calibration and camera files follow layout_cfg.ini; the libraries
    // write none of their files before they are told where.
    Dll_Calib_NinePointCalibUI_SetConfigFolder(appState().writableFolder().c_str());
    Dll_Calib_NinePointCalibUI_SetWin(&window);
    updateMachineRange();
    window.installEventFilter(this);

    connect(window.toolbar(), &CBlockInfo::photographRequested, this, &CalibrationLink::photograph);
    // Connected after the window's own handler: runs once the settings closed.
    connect(window.toolbar(), &CBlockInfo::settingsRequested, this,
            &CalibrationLink::updatePhotographButton);
    updatePhotographButton();
    // The hook is installed only when no handler exists yet, and the destructor clears it only in
    // that case, so a handler supplied beforehand is left alone.
    mOwnsRunCalibration = !CMoreSetDlg::runCalibration;
    if (mOwnsRunCalibration)
        CMoreSetDlg::runCalibration = [this](QWidget*) {
            updateMachineRange();
            Dll_Calib_NinePointCalibUI_InitCalibrate();
            Dll_Calib_NinePointCalibUI_CreateModalDlg();
            updatePhotographButton();  // "标定" switched the camera on
            return true;
        };
    // The companion may not exist yet; hookCompanion is tried again whenever the window gains a
    // child.
    hookCompanion();
}

CalibrationLink::~CalibrationLink() {
    // This reverses the constructor: the window is cleared, the calibration is uninitialised, and
    // the hook is removed only if this object set it.
    Dll_Calib_NinePointCalibUI_SetWin(nullptr);
    Dll_Calib_NinePointCalibUI_UnInitCalibrate();
    if (mOwnsRunCalibration)
        CMoreSetDlg::runCalibration = nullptr;
}

void CalibrationLink::updateMachineRange() {
    const MachineParameters& m = appState().machine;
    // The range comes from the machine parameters in the settings; a calibration applied by the
    // companion later sets it from the companion's values instead.
    Dll_Calib_NinePointCalibUI_SetMacRange(m.workWidthMm(), m.workHeightMm());
}

void CalibrationLink::updatePhotographButton() {
    // Enabled only when use_camera is non-zero; this runs again after the settings dialog and
    // after a calibration.
    mWindow.toolbar()->button(CBlockInfo::kPhotograph)->setEnabled(appState().settings.use_camera != 0);
}

void CalibrationLink::photograph() {
    // The library is initialised on the first photograph, once per link; the calibration hook
    // initialises it on every run.
    if (!mInitialised) {
        Dll_Calib_NinePointCalibUI_InitCalibrate();
        mInitialised = true;
    }
    // Without a valid calibration the operator gets the not-calibrated message and no image is
    // requested.
    if (Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk())
        Dll_Calib_NinePointCalibUI_GetCurCalibImage();
    else
        showMessage(&mWindow, QString::fromStdString(appState().text(textid::kNotCalibrated)));
}

// The companion link is made after the window: follow its machine range.
void CalibrationLink::hookCompanion() {
    CompanionLink* link = mWindow.companion();
    // Nothing is done when there is no companion or it is already hooked, so repeated ChildAdded
    // events connect the signal once.
    if (!link || link == mHookedCompanion)
        return;
    mHookedCompanion = link;
    connect(link, &CompanionLink::calibrationApplied, this, [](const CalibrationUpdate& u) {
        Dll_Calib_NinePointCalibUI_SetMacRange(u.workWidthMm, u.workHeightMm);
    });
    updateMachineRange();
}

bool CalibrationLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &mWindow)
        return QObject::eventFilter(watched, event);
    const int type = static_cast<int>(event->type());
    if (type == QEvent::ChildAdded) {
        // Deferred to the event loop, so the lookup runs after the code adding the child has
        // returned.
        QTimer::singleShot(0, this, &CalibrationLink::hookCompanion);
    } else if (type == WM_CALIB_CUT_CROSS) {
        // Nothing happens without a companion.
        const auto& p = static_cast<CalibCutCrossEvent*>(event)->points();
        CalibrationCrosses crosses;
        // The points arrive as a flat x, y list: cross i takes entries 2i and 2i+1, so cross 1
        // takes p[2] and p[3].
        for (size_t i = 0; i < crosses.size(); ++i)
            crosses[i] = {p[2 * i], p[2 * i + 1]};
        if (CompanionLink* link = mWindow.companion())
            if (sendCalibrationCrosses(crosses, link->port()))
                mWindow.showMinimized();
        return true;
    } else if (type == WM_CALIB_IMAGE_READY) {
        const CalibImageInfo& info = static_cast<CalibImageReadyEvent*>(event)->info();
        // The photo is placed on the canvas at its minimum corner with its size, then the whole
        // canvas redraws to show it.
        mWindow.canvas()->SetPhoto(QString::fromStdString(info.path), info.minX, info.minY,
                                   info.width, info.height);
        mWindow.canvas()->redrawAll();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace plaquet
