// Material use, layout export and recovery copies for the main window.
#include "MainWindowExtras.h"

#include "CBlockInfo.h"
#include "CPlaquetDlg.h"
#include "io/core/LayoutExport.h"
#include "io/core/MaterialUse.h"
#include "io/core/RecoveryStore.h"
#include "leather/ui/CHideToolDlg.h"
#include "nesting/ui/CAutoFillDlg.h"
#include "settings/MessageTexts.h"
#include "platform/TextCodec.h"
#include "settings/AppState.h"
#include "settings/FileFilter.h"
#include "settings/MessageTexts.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QDateTime>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace plaquet {

namespace {

// These ids are looked up in the language file through text(). The first two become the labels
// that formatMaterialUse puts before the used length and the utilisation.
constexpr int kTextUsedLength = 100230;
constexpr int kTextUtilisation = 100231;
constexpr int kTextFrameOnly = 100232;
constexpr int kTextExportFailed = 100233;
constexpr int kTextExported = 100234;
constexpr int kTextRestoreQuestion = 100235; // "%1" the time of the copy, "%2" the project
constexpr int kTextRecoveryDamaged = 100236;
constexpr int kTextRecoveryCaption = 100237;
constexpr int kTextRecoveryNotMoved = 100238;
// The save dialog's title is the text under the toolbar's own export command id.
constexpr int kTextExportCommand = CBlockInfo::kExportDrawing;

// QString::fromStdString reads the language file's text as UTF-8.
QString text(int id) {
    return QString::fromStdString(appState().text(id));
}

// Only the four hole colours from the settings go into the rules; every other field of
// ContourKindRules keeps its default. Material use and export both call this, so they sort
// contours by the same rules.
ContourKindRules kindRules() {
    const Settings& s = appState().settings;
    ContourKindRules rules;
    rules.holeColors = {uint32_t(s.hole1_color), uint32_t(s.hole2_color), uint32_t(s.hole3_color),
                        uint32_t(s.hole4_color)};
    return rules;
}

} // namespace

// Whole seconds of wall-clock time, truncated. autosaveTick and offerRecovery read the time only
// through this replaceable function, so tests can fix it.
std::function<int64_t()> MainWindowExtras::clock = [] {
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
};

// The window becomes the Qt parent, so this object is deleted with it. The canvas's status line
// calls back through the captured `this`, so the text is recomputed each time the canvas asks for
// it. The toolbar button and the canvas menu both lead to the same openAutoFill.
MainWindowExtras::MainWindowExtras(CPlaquetDlg& window) : QObject(&window), mWindow(window) {
    mWindow.canvas()->statusLine = [this] { return statusLineText(); };
    connect(mWindow.toolbar(), &CBlockInfo::drawingExportRequested, this,
            &MainWindowExtras::exportDrawings);
    connect(mWindow.toolbar(), &CBlockInfo::hideToolRequested, this,
            &MainWindowExtras::openHideTools);
    connect(mWindow.toolbar(), &CBlockInfo::autoFillRequested, this,
            &MainWindowExtras::openAutoFill);
    connect(mWindow.canvas(), &CITSViewDlg::autoFillRequested, this,
            &MainWindowExtras::openAutoFill);
}

// The panel is made and placed only once. Later calls show and raise it, and restart the fill only
// when it is not already running, so a second press never starts a second fill.
CAutoFillDlg* MainWindowExtras::openAutoFill() {
    if (!mAutoFill) {
        mAutoFill = new CAutoFillDlg(*mWindow.canvas(), appState(), &mWindow);
        mAutoFill->setObjectName(QStringLiteral("autoFill"));
        // Beside the layout, under the properties panel, not over the pieces.
        mAutoFill->adjustSize();
        // Example: a 1280×800 window and a 300×200 panel give the corner (968, 560), 12 px from
        // the right edge and 40 px from the bottom. mapToGlobal turns that into screen coordinates
        // for move. The panel is placed only at creation, so if the operator moves it, it stays
        // where they put it.
        const QPoint corner(mWindow.width() - mAutoFill->width() - 12,
                            mWindow.height() - mAutoFill->height() - 40);
        mAutoFill->move(mWindow.mapToGlobal(corner));
    }
    mAutoFill->show();
    mAutoFill->raise();
    if (!mAutoFill->running())
        mAutoFill->start();
    return mAutoFill;
}

// Unlike openAutoFill, this runs detect on every call, even when the panel is already open.
CHideToolDlg* MainWindowExtras::openHideTools() {
    if (!mHideTool) {
        mHideTool = new CHideToolDlg(*mWindow.canvas(), appState().language, &mWindow);
        mHideTool->setObjectName(QStringLiteral("hideTools"));
    }
    mHideTool->show();
    mHideTool->raise();
    mHideTool->detect();
    return mHideTool;
}

MainWindowExtras::~MainWindowExtras() = default;

// The used length and utilisation are taken against the canvas's machine height. The third label
// comes from the shared message texts rather than this file's ids.
QString MainWindowExtras::materialUseLine() const {
    const MaterialUse use =
        materialUse(mWindow.project(), mWindow.canvas()->machineHeightMm(), kindRules());
    return QString::fromStdString(formatMaterialUse(use, text(kTextUsedLength).toStdString(),
                                                    text(kTextUtilisation).toStdString(),
                                                    text(textid::kHideUtilisation).toStdString()));
}

// Example: with 3 placed pieces outside the machine area, the line gets four spaces and the
// message with "%1" replaced by "3". With none outside, only the material use is shown.
QString MainWindowExtras::statusLineText() const {
    QString line = materialUseLine();
    const CITSViewDlg& canvas = *mWindow.canvas();
    const size_t outside = countOutsideWorkingArea(
        mWindow.project().placed, canvas.machineWidthMm(), canvas.machineHeightMm());
    if (outside > 0)
        line +=
            QStringLiteral("    ") + text(textid::kOutsideMachineArea)
                                         .replace(QStringLiteral("%1"), QString::number(outside));
    return line;
}

// If the operator declines the pieces that cross the frame, nothing else happens, not even the
// file dialog.
void MainWindowExtras::exportDrawings() {
    if (!mWindow.confirmOutsidePieces())
        return;
    const QString filter =
        QString::fromStdString(localFileFilter("DXF file(*.dxf)", appState().language));
    // When the window's mFilePicker is set, it replaces the native save dialog.
    QString path =
        mWindow.mFilePicker
            ? mWindow.mFilePicker(true, filter)
            : QFileDialog::getSaveFileName(&mWindow, text(kTextExportCommand),
                                           mWindow.startFolder(FileKind::LayoutExport), filter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The folder is remembered from the path exactly as chosen, before any suffix is added.
    appState().recentFolders.remember(FileKind::LayoutExport, path.toStdString());
    // Example: "layout" becomes "layout.dxf", while "LAYOUT.DXF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive))
        path += QStringLiteral(".dxf");
    // By now the path always ends in a four-character ".dxf" in some case, so cutting four
    // characters and adding ".svg" gives "layout.svg" beside it.
    const QString svg = path.left(path.size() - 4) + QStringLiteral(".svg");
    const CITSViewDlg& canvas = *mWindow.canvas();
    const LayoutExportDrawing drawing = buildLayoutExport(
        mWindow.project(), canvas.machineWidthMm(), canvas.machineHeightMm(), kindRules());
    // An empty reason means both files were written. A non-empty reason is shown under the failure
    // text and the export stops.
    const std::string reason =
        writeLayoutExport(drawing, path.toStdString(), svg.toStdString(), narrowCodePage());
    if (!reason.empty()) {
        mWindow.inform(text(kTextExportFailed) + "\n" + QString::fromStdString(reason));
        return;
    }
    // With no placed pieces, only the frame was drawn, and a different message says so.
    const int said = drawing.placed == 0 ? kTextFrameOnly : kTextExported;
    mWindow.inform(text(said) + "\n" + path + "\n" + svg);
}

// The writer exists even when autosave is off, so offerRecovery and projectSaved still work. Only
// the timer needs a positive interval. Example: 60 gives a tick every 60 seconds.
void MainWindowExtras::startRecovery(const std::string& folder, int autosaveSeconds) {
    mWriter = std::make_unique<RecoveryWriter>(RecoveryStore(folder));
    if (autosaveSeconds <= 0)
        return;
    mTimer = new QTimer(this);
    connect(mTimer, &QTimer::timeout, this, &MainWindowExtras::autosaveTick);
    mTimer->start(std::chrono::seconds(autosaveSeconds));
}

// Nothing is submitted without unsaved changes, so the last copy stays as it is. The copy is
// stamped with clock().
void MainWindowExtras::autosaveTick() {
    if (!mWriter || !mWindow.session().changed())
        return;
    // The copy is taken here; the disk is the worker's business.
    mWriter->submit(mWindow.project(), mWindow.session().currentPath(), clock());
}

// Before startRecovery there is no writer, so there is nothing to offer.
bool MainWindowExtras::offerRecovery() {
    if (!mWriter)
        return false;
    const RecoveryStore& store = mWriter->store();
    const int64_t now = clock();
    // Old set-aside copies are purged first, using the same `now` that any setAside below uses.
    store.purgeSetAside(now);
    RecoveryStore::Found found = store.inspect();
    std::string movedTo;
    switch (found.finding) {
    case RecoveryStore::Finding::None:
        return false;
    case RecoveryStore::Finding::Stale: // the project was saved after it: nothing to offer
        store.setAside(now);
        return false;
    // The inspection's reason goes to stderr with the copy's path. The operator is told either
    // where the copy was moved, or why it could not be moved.
    case RecoveryStore::Finding::Damaged: {
        const std::string reason = store.setAside(now, &movedTo);
        std::fprintf(stderr, "MorvanePlaquet: %s: %s\n", store.copyPath().c_str(),
                     found.reason.c_str());
        if (reason.empty())
            mWindow.inform(text(kTextRecoveryDamaged) + "\n" + QString::fromStdString(movedTo));
        else
            mWindow.inform(text(kTextRecoveryNotMoved) + "\n" +
                           QString::fromStdString(store.copyPath()) + "\n" +
                           QString::fromStdString(reason));
        return false;
    }
    case RecoveryStore::Finding::Offer:
        break;
    }
    // savedAt is in seconds since the epoch; it is shown in local time.
    const QString when = QDateTime::fromSecsSinceEpoch(found.savedAt)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Which project: its file's name, or "new project" for one never saved.
    const QString project = found.originalPath.empty() ? text(textid::kUntitled)
                                                       : QString::fromStdString(found.originalPath);
    const QString question = text(kTextRestoreQuestion)
                                 .replace(QStringLiteral("%1"), when)
                                 .replace(QStringLiteral("%2"), project);
    const QString caption = text(kTextRecoveryCaption);
    // When the window's mAsker is set, it replaces the message box. In both cases Yes is the
    // default button.
    QMessageBox::StandardButton answer =
        mWindow.mAsker
            ? mWindow.mAsker(caption, question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::Yes)
            : QMessageBox::question(&mWindow, caption, question, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::Yes);
    // Any answer other than Yes, including closing the box, counts as no.
    if (answer != QMessageBox::Yes) {
        // Set aside, not deleted: the operator learns where to find it.
        const std::string reason = store.setAside(now, &movedTo);
        if (!reason.empty())
            mWindow.inform(text(kTextRecoveryNotMoved) + "\n" + QString::fromStdString(reason));
        else
            mWindow.inform(text(textid::kRecoverySetAside) + "\n" +
                           QString::fromStdString(movedTo));
        return false;
    }
    // As when a project is opened: nothing of the canvas carries over. The
    // copy stays until the project is saved; the timer keeps it current.
    mWindow.canvas()->clearAll();
    // found.project is moved out here; found is not read again.
    mWindow.mProject = std::move(found.project);
    mWindow.mSession.restoreRecovered(found.originalPath);
    mWindow.afterProjectReplaced();
    return true;
}

void MainWindowExtras::projectSaved() {
    if (mWriter)
        mWriter->discard();
}

// The timer is stopped first, so no later tick can submit a new copy after the discard.
void MainWindowExtras::cleanExit() {
    if (mTimer)
        mTimer->stop();
    if (mWriter)
        mWriter->discard();
}

// An empty folder means the recovery folder beside the settings file.
void CPlaquetDlg::startRecovery(const std::string& folder) {
    const std::string where =
        folder.empty() ? RecoveryStore::folderBeside(appState().settingsPath()) : folder;
    mExtras->startRecovery(where, appState().settings.autosave_s);
    // Asked once the window is up, so the question has its window.
    QTimer::singleShot(0, mExtras, [this] { mExtras->offerRecovery(); });
}

} // namespace plaquet
