// What the main window offers beyond its panels' own work: the material use
// in the canvas's status line and in the layout summary, the export of the
// layout as DXF and SVG ("导出DXF/SVG"), and the recovery copy of a project
// with unsaved changes (written every `autosave_s` seconds, offered at
// start-up, removed after a save and at a clean exit).
#pragma once

#include "io/core/RecoveryWriter.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace plaquet {

class CPlaquetDlg;
class CHideToolDlg;
class CAutoFillDlg;

class MainWindowExtras : public QObject {
    Q_OBJECT
public:
    /// Hooks into the window's canvas and toolbar; the window owns it.
    explicit MainWindowExtras(CPlaquetDlg& window);
    ~MainWindowExtras() override;

    /// "Used length 1234.5 mm  Utilisation 78.9%" for the current layout.
    QString materialUseLine() const;
    /// The canvas's status line: the material use, and how many placed
    /// pieces cross the frame when any do.
    QString statusLineText() const;

    /// "导出DXF/SVG": pieces across the frame are counted and confirmed
    /// first; the DXF path comes from the window's file picker, the SVG goes
    /// beside it; the outcome is said in a message.
    void exportDrawings();

    /// "识别皮料": shows the hide tools (made once) and starts finding the
    /// hide on the photograph under the layout.
    CHideToolDlg* openHideTools();
    CHideToolDlg* hideTools() const { return mHideTool; }
    /// "自动填充" (toolbar and canvas menu): shows the fill panel (made once)
    /// and starts filling the rest with the pieces still to cut.
    CAutoFillDlg* openAutoFill();
    CAutoFillDlg* autoFill() const { return mAutoFill; }

    /// Starts recovery copies in `folder` every `autosaveSeconds` (0 or less:
    /// none). Start-up then calls offerRecovery.
    void startRecovery(const std::string& folder, int autosaveSeconds);
    bool recoveryStarted() const { return mWriter != nullptr; }
    QTimer* autosaveTimer() const { return mTimer; }
    RecoveryWriter* recoveryWriter() const { return mWriter.get(); }
    /// A copy of the project goes to the worker when it has unsaved changes
    /// (the timer calls this).
    void autosaveTick();
    /// What start-up finds in the recovery folder: a newer copy is offered
    /// ("restore the layout of <time>?": yes replaces the project as
    /// unsaved, with the path it belongs to; no sets it aside); a damaged
    /// one is reported and set aside; an older one is set aside. Set-aside
    /// copies older than a week go. True when a copy was restored.
    bool offerRecovery();
    /// After a successful save: the copy goes.
    void projectSaved();
    /// At a clean exit: no more copies, and the copy goes.
    void cleanExit();

    /// Seconds since 1970 (tests set it).
    static std::function<int64_t()> clock;

private:
    CPlaquetDlg& mWindow;
    QTimer* mTimer = nullptr;
    std::unique_ptr<RecoveryWriter> mWriter;
    CHideToolDlg* mHideTool = nullptr;
    CAutoFillDlg* mAutoFill = nullptr;
};

} // namespace plaquet
