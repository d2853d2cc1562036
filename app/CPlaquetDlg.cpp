// Main window: panel layout, toolbar commands (posted as numbered events),
// the project commands through the project session, keys and closing.
#include "CPlaquetDlg.h"

#include "CBlockInfo.h"
#include "CLoadingDlg.h"
#include "CMoreSetDlg.h"
#include "CalibrationLink.h"
#include "MainWindowExtras.h"
#include "settings/AppState.h"
#include "settings/FileFilter.h"
#include "settings/MessageTexts.h"
#include "settings/WriteFailures.h"
#include "io/core/CompanionExport.h"
#include "io/core/FontTextOutliner.h"
#include "io/core/ProjectPath.h"
#include "io/ui/CFileDlgEx.h"
#include "io/ui/CImportSetDlg.h"
#include "io/ui/CSumInfoDlg.h"
#include "io/ui/CTransFormDlg.h"
#include "io/ui/CompanionLink.h"
#include "nesting/ui/CAutoFillDlg.h"
#include "platform/qt/PostedMessage.h"
#include "platform/qt/TextIds.h"
#include "platform/TextCodec.h"
#include "projection/ui/CFillSetDlg.h"
#include "projection/ui/CPrjGraphicLibDlg.h"
#include "projection/ui/CProjectionDlg.h"
#include "workspace/core/RectanglePiece.h"
#include "workspace/ui/CAddRectDlg.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"
#include "workspace/ui/CPartPropertyDlg.h"
#include "workspace/ui/CSelPartShowDlg.h"
#include "sizemarks/ui/CSizeMarkDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <exception>
#include <memory>

// The resources of a static library are registered by hand.
static void initAppResources() {
    Q_INIT_RESOURCE(plaquet_app);
}

namespace plaquet {

namespace {

constexpr int kMargin = 5;
constexpr int kTextNotice = textid::kNotice;
constexpr int kTextQuitQuestion = textid::kQuitQuestion;
constexpr int kTextSaveOnQuit = textid::kSaveOnQuitQuestion;
constexpr int kTextSaveFirst = textid::kSaveFirstQuestion;
constexpr int kTextSaveFirstCaption = textid::kConfirm;
constexpr int kTextUntitled = textid::kUntitled;
constexpr int kTextShowProjection = textid::kShowProjection;
constexpr int kTextHideProjection = textid::kHideProjection;
constexpr int kTextImportFailed = textid::kImportFailed;
constexpr int kTextImportNotes = textid::kImportNotes;
constexpr const char* kImportFilter = "Supported file(*.dxf;*.plt;*.ai)|*.dxf;*.plt;*.ai|";

} // namespace

std::function<int(QDialog&)> CPlaquetDlg::runDialog = [](QDialog& dialog) { return dialog.exec(); };

QIcon CPlaquetDlg::programIcon() {
    static const bool registered = (initAppResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/icons/morvaneplaquet.svg"));
}

CPlaquetDlg::CPlaquetDlg(QWidget* parent)
    : QDialog(parent), mSession(kProgramTitle, appState().text(kTextUntitled)),
      mReaders(DrawingReaders::standard()), mOutliner(fontTextOutliner()) {
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setMouseTracking(true);
    setWindowIcon(programIcon());
    SetTitleSuffix({});

    // The "about" entry the window menu would carry elsewhere: window
    // managers here own that menu, so it is the context menu of the window's
    // own area and of the toolbar's background.
    mAbout = new QAction(text(textid::kAbout), this);
    connect(mAbout, &QAction::triggered, this, &CPlaquetDlg::showAbout);
    mSession.setProjectType(appState().settings.type);

    mLoading = new CLoadingDlg(this);
    mLoading->hide();

    mLibrary = new CGraphicLibDlg(appState().language, this);
    mToolbar = new CBlockInfo(this);
    mCanvas = new CITSViewDlg(appState(), this);
    mProperties = new CPartPropertyDlg(mProject, appState().settings, appState().settingsPath(),
                                       appState().language, this);
    // Narrow, as its width is the canvas's loss, but with room for counts of
    // four digits.
    mProperties->resize(std::max(mProperties->minimumSizeHint().width(), 320),
                        mProperties->height());
    mLibrary->setProject(&mProject);
    mLibrary->setCanvas(mCanvas);
    mCanvas->setProject(&mProject);
    // The canvas's projector window, filling pieces from the process-wide tables.
    mProjector = CProjectionDlg::createFor(*mCanvas, appState());
    mProjector->setFillColors(&appState().fillColors);
    // The operator shows and hides the projection; its menu can hide it too.
    mProjector->hideRequested = [this] { setProjectionShown(false); };
    // The projector's library follows the piece library (imports, projects,
    // display selection).
    connect(mLibrary, &CGraphicLibDlg::refreshed, mProjector, &CProjectionDlg::libraryChanged);
    // Its library panel by key from the main window too.
    addAction(mProjector->libraryAction());
    // Its library panel comes back where the operator left it (no settings
    // file without a program folder).
    mProjector->storeSettingsIn(&appState().settings, appState().programFolder.empty()
                                                          ? std::string()
                                                          : appState().settingsPath());
    // Fill files start where the last one was chosen, as other files do.
    CFillSetDlg::folders = &appState().recentFolders;
    // The settings dialog's "..." beside the fill check box.
    CMoreSetDlg::openFillSettings = [projector = QPointer<CProjectionDlg>(mProjector),
                                     canvas = QPointer<CITSViewDlg>(mCanvas)](QWidget* parent) {
        AppState& state = appState();
        CFillSetDlg dlg(state.fillColors, state.fillSettingsPath(), state.language, parent);
        dlg.editZoneColors(state.zoneColors, state.zoneColorsPath());
        dlg.exec();
        if (canvas)
            canvas->redrawAll(); // the hide's and zones' colours
        if (projector) {
            projector->setCacheStale();
            projector->update();
        }
    };
    applyTexts(mToolbar, 0, [this](int id) { return text(id); });

    connect(mCanvas, &CITSViewDlg::libraryRedrawRequested, mLibrary,
            [this] { mLibrary->viewport()->update(); });
    connect(mLibrary, &CGraphicLibDlg::modified, this, &CPlaquetDlg::markChanged);
    connect(mCanvas, &CITSViewDlg::layoutModified, this, &CPlaquetDlg::markChanged);
    connect(mCanvas, &CITSViewDlg::messageRequested, this, [this](int id) { inform(text(id)); });
    connect(mCanvas, &CITSViewDlg::selectAllRequested, mLibrary, &CGraphicLibDlg::selectAll);
    connect(mCanvas, &CITSViewDlg::mainWindowMessage, this,
            [this](int number) { postMessage(this, number); });
    mCanvas->askYesNo = [this](int captionId, int textId) {
        return ask(captionId, textId, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    connect(mLibrary, &CGraphicLibDlg::currentPieceChanged, this, &CPlaquetDlg::refreshProperties);
    connect(mLibrary, &CGraphicLibDlg::propertiesRefreshRequested, this,
            &CPlaquetDlg::refreshProperties);
    connect(mCanvas, &CITSViewDlg::propertiesRefreshRequested, this,
            &CPlaquetDlg::refreshProperties);
    connect(mProperties, &CPartPropertyDlg::piecesChanged, this, [this] {
        mLibrary->viewport()->update();
        markChanged();
    });
    connect(mProperties, &CPartPropertyDlg::used, this, [this] { mPropertiesUsed = true; });
    mCanvas->installEventFilter(this);
    connect(mLibrary, &CGraphicLibDlg::messageRequested, this,
            [this](int id) { inform(text(id)); });
    connect(mLibrary, &CGraphicLibDlg::displaySettingsRequested, this,
            [this] { openDisplaySelection(false); });
    connect(mLibrary, &CGraphicLibDlg::quantityDialogRequested, this,
            [this] { openDisplaySelection(true); });
    connect(mLibrary, &CGraphicLibDlg::editShapeRequested, this, [this] { openShapeEditor(); });
    mToolbar->setKeyHandler([this](int key, Qt::KeyboardModifiers mods, bool down) {
        handleLayoutKey(key, mods, down);
        return true;
    });

    connect(mToolbar, &CBlockInfo::settingsRequested, this, &CPlaquetDlg::openSettings);
    connect(mToolbar, &CBlockInfo::projectionToggled, this,
            [this] { setProjectionShown(!projectionShown()); });

    // The calibration library: "拍照", "标定", the crosses and the photograph.
    new CalibrationLink(*this);
    updateProjectionButton();

    mExtras = new MainWindowExtras(*this);

    resize(1280, 800);
    setWindowState(Qt::WindowMaximized);
    mToolbar->setFocus();

    // A settings file that cannot be written is said once, with its path.
    setSettingsWriteFailureHandler([this](const std::string& path) {
        inform(text(textid::kSettingsNotSaved) + "\n" + QString::fromStdString(path));
    });
}

CPlaquetDlg::~CPlaquetDlg() {
    mExtras->cleanExit(); // a clean exit leaves no recovery copy
    if (mImportThread) { // the read it runs writes into storage it shares with this window
        mImportThread->wait();
        delete mImportThread;
    }
    AppState& state = appState();
    if (!state.programFolder.empty()) { // no settings file without a program folder
        state.settings.saveExitGroup(state.settingsPath());
        state.recentFolders.save(state.settingsPath());
    }
    setSettingsWriteFailureHandler({});
}

QString CPlaquetDlg::startFolder(FileKind kind) const {
    return QString::fromStdString(appState().recentFolders.startFolder(kind));
}

QString CPlaquetDlg::projectSaveStart() const {
    // A project from a file starts at its own name: Enter saves over it,
    // after the dialog's overwrite question.
    const QString own = QString::fromStdString(mSession.currentPath());
    if (!own.isEmpty() && QFileInfo(own).absoluteDir().exists())
        return own;
    return startFolder(FileKind::Project);
}

QString CPlaquetDlg::dialogFilter(std::string_view barFilter) const {
    return QString::fromStdString(localFileFilter(qtFileFilter(barFilter), appState().language));
}

QString CPlaquetDlg::text(int id) const {
    return QString::fromStdString(appState().text(id));
}

void CPlaquetDlg::SetTitleSuffix(const QString& suffix) {
    QString title = QString::fromUtf8(kProgramTitle);
    if (!suffix.isEmpty())
        title += " - " + suffix;
    setWindowTitle(title);
}

void CPlaquetDlg::layoutPanels(int W, int H) {
    if (!mToolbarEnlarged) {
        // Once: half as large again, growing to the left and downwards.
        mToolbar->resize(CBlockInfo::kTemplateWidth * 3 / 2, CBlockInfo::kTemplateHeight * 3 / 2);
        mToolbarEnlarged = true;
    }
    int toolbarX = W - mToolbar->width();
    mToolbar->move(toolbarX, kMargin);
    mLibrary->setGeometry(kMargin, kMargin, std::max(toolbarX - 15, 1), mToolbar->height());
    int propertiesWidth = mProperties ? mProperties->width() : 0;
    int canvasY = mLibrary->geometry().bottom() + 1 + 10;
    int canvasW = std::max(W - propertiesWidth - 10, 1);
    int canvasH = std::max(H - kMargin - canvasY, 1);
    mCanvas->setGeometry(kMargin, canvasY, canvasW, canvasH);
    if (mProperties)
        mProperties->setGeometry(kMargin + canvasW, canvasY, propertiesWidth, canvasH);
    mCanvas->setLayerDirty(1);
    mCanvas->update();
}

void CPlaquetDlg::refreshProperties() {
    if (mProject.selection.none())
        mProperties->Clear();
    else
        mProperties->Refresh(mLibrary->multiSelection());
}

bool CPlaquetDlg::eventFilter(QObject* watched, QEvent* event) {
    // After typing in the properties panel the layout keys belong to the
    // canvas again as soon as the pointer is back over it.
    if (watched == mCanvas && event->type() == QEvent::MouseMove && mPropertiesUsed) {
        mPropertiesUsed = false;
        mToolbar->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void CPlaquetDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutPanels(width(), height());
}

void CPlaquetDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // The projector goes with the main window: hidden while it is minimised.
        syncProjector();
    }
}

bool CPlaquetDlg::projectionShown() const {
    return mProjector && mProjector->isVisible();
}

void CPlaquetDlg::setProjectionShown(bool shown) {
    // The operator used this window, so it is on the screen, whatever state
    // a minimise without a window manager to carry it out has left behind.
    if (shown && isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    mProjectionWanted = shown;
    syncProjector();
}

void CPlaquetDlg::syncProjector() {
    if (mProjector) {
        const bool show =
            appState().machine.projectionAvailable && mProjectionWanted && !isMinimized();
        if (show != mProjector->isVisible())
            mProjector->setVisible(show);
    }
    updateProjectionButton();
}

void CPlaquetDlg::updateProjectionButton() {
    QPushButton* b = mToolbar->button(CBlockInfo::kProjection);
    bool available = appState().machine.projectionAvailable;
    b->setText(text(available && projectionShown() ? kTextHideProjection : kTextShowProjection));
    b->setEnabled(available);
}

void CPlaquetDlg::markChanged() {
    mSession.markChanged();
}

bool CPlaquetDlg::event(QEvent* event) {
    const int number = static_cast<int>(event->type());
    // While a file is read the project stays as the import found it: the
    // loading window holds the input, and commands already posted are dropped.
    if (mImportThread && number >= msg::kImport && number <= msg::kAddRectangle &&
        number != msg::kLibraryRefresh)
        return true;
    switch (number) {
    case msg::kNewProject:
        newProject();
        return true;
    case msg::kOpenProject:
        openProject();
        return true;
    case msg::kSaveProject:
        saveProject();
        return true;
    case msg::kLayoutSummary:
        showSummary();
        return true;
    case msg::kAddRectangle:
        addRectangle();
        return true;
    case msg::kImport:
        startImport();
        return true;
    case msg::kImportPhase2:
        finishImport();
        return true;
    case msg::kExport:
        exportLayout(static_cast<PostedMessage*>(event)->wParam() != 0);
        return true;
    case msg::kKeyF3: // only reset the owner of a question nobody asks here
        return true;
    default:
        return QDialog::event(event);
    }
}

QMessageBox::StandardButton CPlaquetDlg::ask(int captionId, int textId,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
    return askText(text(captionId), text(textId), buttons, defaultButton);
}

QMessageBox::StandardButton CPlaquetDlg::askText(const QString& caption, const QString& question,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) {
    if (mAsker)
        return mAsker(caption, question, buttons, defaultButton);
    QMessageBox box(QMessageBox::Question, caption, question, buttons, this);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool CPlaquetDlg::confirmOutsidePieces() {
    const size_t outside = countOutsideWorkingArea(mProject.placed, mCanvas->machineWidthMm(),
                                                   mCanvas->machineHeightMm());
    if (outside == 0)
        return true;
    const QString question = text(textid::kExportOutsideQuestion)
                                 .replace(QStringLiteral("%1"), QString::number(outside));
    return askText(text(textid::kNotice), question, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) == QMessageBox::Yes;
}

void CPlaquetDlg::inform(const QString& message) {
    if (mAsker) {
        mAsker(QString::fromUtf8(kProgramTitle), message, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QMessageBox::information(this, QString::fromUtf8(kProgramTitle), message);
}

bool CPlaquetDlg::askToSaveFirst() {
    if (!mSession.shouldAskToSave())
        return true;
    // Cancel (also Escape and the box's close button) keeps everything as it
    // was: the project about to be replaced holds unsaved work.
    auto answer = ask(kTextSaveFirstCaption, kTextSaveFirst,
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer == QMessageBox::No)
        return true;
    if (answer == QMessageBox::Yes)
        return saveBeforeLeaving();
    return false;
}

bool CPlaquetDlg::saveBeforeLeaving() {
    // Without a drawing there is nothing the save could keep.
    if (!ProjectSession::canSave(mProject))
        return true;
    // A save that did not happen (dialog cancelled, write failed) keeps the
    // project: going on would lose the changes the operator asked to keep.
    return saveProject();
}

void CPlaquetDlg::afterProjectReplaced() {
    // A fill proposes pieces of the project that went: it ends unaccepted.
    if (mExtras && mExtras->autoFill())
        mExtras->autoFill()->discard();
    mCanvas->layoutChanged();
    mLibrary->refresh();
    refreshProperties();
    mCanvas->redrawAll();
    setWindowTitle(QString::fromStdString(mSession.windowTitle()));
}

void CPlaquetDlg::newProject() {
    if (!askToSaveFirst())
        return;
    mCanvas->clearAll();
    mSession.startNew(mProject);
    afterProjectReplaced();
}

void CPlaquetDlg::openProject() {
    if (!askToSaveFirst())
        return;
    QString filter = dialogFilter(projectOpenFilter(mSession.projectType()));
    QString path = mFilePicker ? mFilePicker(false, filter)
                               : QFileDialog::getOpenFileName(this, {}, startFolder(FileKind::Project),
                                                              filter);
    if (path.isEmpty())
        return;
    appState().recentFolders.remember(FileKind::Project, path.toStdString());
    mLoading->showCentred();
    Project opened;
    ProjectSession::Outcome outcome = mSession.open(opened, path.toStdString());
    mLoading->hide();
    if (outcome.status == ProjectSession::Status::Failed) {
        reportProjectFailure(outcome, path);
        return;
    }
    // As for a new project: nothing of the canvas (photograph, a group
    // following the mouse, the remembered piece) carries over.
    mCanvas->clearAll();
    mProject = std::move(opened);
    afterProjectReplaced();
    if (!outcome.note.empty()) {
        std::fprintf(stderr, "MorvanePlaquet: %s: %s\n", qPrintable(path), outcome.note.c_str());
        inform(text(textid::kHideFileNotRead) + "\n" + path);
    }
}

void CPlaquetDlg::reportProjectFailure(const ProjectSession::Outcome& outcome,
                                       const QString& path) {
    // The file and what it means for the operator, in his language; the
    // technical reason goes to the log for support.
    QString message = QString::fromStdString(outcome.message) + "\n" + path;
    if (outcome.textId != 0)
        message += "\n" + text(outcome.textId);
    if (!outcome.reason.empty())
        std::fprintf(stderr, "MorvanePlaquet: %s: %s\n", qPrintable(path), outcome.reason.c_str());
    inform(message);
}

bool CPlaquetDlg::saveProject() {
    if (!ProjectSession::canSave(mProject))
        return false;
    QString filter = dialogFilter(projectSaveFilter(mSession.projectType()));
    QString path = mFilePicker ? mFilePicker(true, filter)
                               : QFileDialog::getSaveFileName(this, {}, projectSaveStart(), filter);
    if (path.isEmpty())
        return false;
    appState().recentFolders.remember(FileKind::Project, path.toStdString());
    ProjectSession::Outcome outcome = mSession.save(mProject, path.toStdString());
    if (outcome.status == ProjectSession::Status::Failed) {
        reportProjectFailure(outcome, QString::fromStdString(fixUpProjectExtension(path.toStdString())));
        return false;
    }
    setWindowTitle(QString::fromStdString(mSession.windowTitle()));
    if (outcome.status == ProjectSession::Status::Done)
        mExtras->projectSaved();
    return outcome.status == ProjectSession::Status::Done;
}

bool CPlaquetDlg::confirmClose() {
    if (mSession.changed()) {
        auto answer =
            ask(kTextNotice, kTextSaveOnQuit,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes)
            return saveBeforeLeaving();
        return true;
    }
    return ask(kTextNotice, kTextQuitQuestion, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

void CPlaquetDlg::setImportTools(DrawingReaders readers, TextOutliner outliner) {
    mReaders = std::move(readers);
    mOutliner = std::move(outliner);
}

void CPlaquetDlg::startImport() {
    if (importBusy())
        return; // one import at a time
    AppState& state = appState();
    QString path;
    if (mFilePicker) {
        path = mFilePicker(false, dialogFilter(kImportFilter));
    } else if (auto chosen =
                   CFileDlgEx::chooseImportFile(state.settings, state.settingsPath(),
                                                state.language, this,
                                                startFolder(FileKind::Drawing))) {
        path = *chosen;
    }
    if (!path.isEmpty())
        state.recentFolders.remember(FileKind::Drawing, path.toStdString());
    std::string file = path.toStdString();
    if (path.isEmpty() || drawingKindOf(file) == DrawingKind::Unsupported)
        return;

    // The read gets copies: the window stays live and may change the settings meanwhile.
    auto result = std::make_shared<DrawingReadResult>();
    mImportThread = QThread::create([result, readers = mReaders, settings = state.settings, file] {
        try {
            *result = readers.read(file, settings);
        } catch (const std::exception& e) {
            *result = {false, e.what(), {}};
        }
    });
    connect(mImportThread, &QThread::finished, this, [this, result, path] {
        mImportThread->deleteLater();
        mImportThread = nullptr;
        importWasRead(path, std::move(*result));
    });
    // The window still paints while the file is read, but takes no commands:
    // a project opened or cleared meanwhile would receive a drawing it never
    // asked for.
    mLoading->setWindowModality(Qt::ApplicationModal);
    mLoading->showCentred();
    mImportThread->start();
}

void CPlaquetDlg::importWasRead(const QString& path, DrawingReadResult read) {
    mLoading->hide();
    mLoading->setWindowModality(Qt::NonModal);
    if (!read.ok) {
        // Said out loud: a file that silently imports nothing looks like a
        // broken button.
        QString reason = QString::fromStdString(read.error);
        QString message = text(kTextImportFailed);
        if (!reason.contains(path)) // readers often name the file themselves
            message += "\n" + path;
        if (!reason.isEmpty())
            message += "\n" + reason;
        inform(message);
        return;
    }
    AppState& state = appState();
    ImportPipeline::Prepared prepared = mImport.prepare(std::move(read.ring), path.toStdString(),
                                                        state.settings, std::move(read.notes));
    if (prepared.askNaming) {
        CImportSetDlg dlg(prepared.sampleText, prepared.sampleBlock, state.settings,
                          state.settingsPath(), state.language, this);
        if (runDialog(dlg) != QDialog::Accepted) {
            mImport.cancel();
            return;
        }
    }
    postMessage(this, msg::kImportPhase2);
}

void CPlaquetDlg::finishImport() {
    std::optional<DrawingRecord> record = mImport.finish(appState().settings, mOutliner);
    if (!record)
        return;
    mProject.drawings.push_back(std::move(*record));
    mLibrary->refresh();
    mLibrary->showDrawing(static_cast<int>(mProject.drawings.size()) - 1);
    markChanged();
    // Once per import, after the pieces are in: what the file could not
    // give as it was (names the records cannot hold, damaged data left out).
    if (!mImport.notes().empty()) {
        QString message = text(kTextImportNotes);
        for (const std::string& note : mImport.notes())
            message += "\n" + QString::fromStdString(note);
        inform(message);
    }
}

void CPlaquetDlg::startCompanion(const std::string& socketPath) {
    AppState& state = appState();
    delete mCompanion;
    mCompanion = new CompanionLink(state.machine, state.paraDatPath(), socketPath, this);
    connect(mCompanion, &CompanionLink::calibrationApplied, this,
            [this](const CalibrationUpdate& update) {
                if (!update.saveError.empty())
                    inform(QString::fromStdString(update.saveError));
                // The working area may have changed: the engine and the fit follow.
                mCanvas->refreshOptions();
                mCanvas->requestFit();
                mCanvas->redrawAll();
                mProjector->calibrationChanged();
                syncProjector();
            });
    mCompanion->announce();
    updateProjectionButton();
}

void CPlaquetDlg::exportLayout(bool cut) {
    // With nobody to send to nothing happens, so there is nothing to ask.
    if (mCompanion && !confirmOutsidePieces())
        return;
    const Settings& s = appState().settings;
    ExportRequest request;
    request.cut = cut;
    request.flagExport = s.flag_export != 0;
    request.minimiseApp = s.min_app != 0;
    // Labels group as the pieces are filled: by size or by piece name.
    request.grouping =
        appState().fillColors.mode == FillColors::kByName ? LabelGrouping::ByName : LabelGrouping::BySize;
    CompanionPort none{[] { return false; }, [](uint32_t, std::string_view) { return false; }};
    ExportOutcome outcome =
        plaquet::exportLayout(mProject, request, mCompanion ? mCompanion->port() : none);
    // The projector's panels go before the layout is handed over.
    mProjector->libraryPanel()->hide();
    if (outcome.hideExportPanel)
        mProjector->exportPanel()->hide();
    if (outcome.status == ExportOutcome::Status::NothingPlaced) {
        inform(text(outcome.messageTextId));
        return;
    }
    if (outcome.status != ExportOutcome::Status::Sent)
        return;
    // Names that left the layout give their fill colours back.
    std::vector<std::string> placedNames;
    for (const PlacedPiece& p : mProject.placed) {
        const int d = p.record.drawingIndex(), i = p.record.pieceIndex();
        if (d >= 0 && size_t(d) < mProject.drawings.size() && i >= 0 &&
            size_t(i) < mProject.drawings[d].counts.size())
            placedNames.push_back(narrowToUtf8(mProject.drawings[d].counts[i].name()));
    }
    appState().fillColors.pruneNames(placedNames);
    if (outcome.piecesMarked > 0)
        markChanged(); // the exported marks are saved with the layout
    // The operator goes to the cutting program: the projection goes away with
    // the main window and comes back when it is restored. It is not hidden on
    // its own: where the window is not minimised (no window manager, or one
    // that ignores it) the projection would be gone with nothing to bring it
    // back but the "show projection" button.
    if (outcome.minimiseMainWindow)
        showMinimized();
    if (outcome.hideProjector || outcome.updateShowProjection)
        syncProjector();
}

void CPlaquetDlg::openSettings() {
    AppState& state = appState();
    const int32_t languageBefore = state.settings.language;
    CMoreSetDlg dlg(state.settings, state.settingsPath(), this);
    if (runDialog(dlg) != QDialog::Accepted)
        return; // Cancel, or the calibrate button, which keeps the other values
    // Spacing, rotation steps and the foot switching reach the engine now;
    // the grid and the labels show at the next full paint.
    mCanvas->refreshOptions();
    mCanvas->redrawAll();
    // The texts were loaded at start-up; say so rather than seem to ignore it.
    if (state.settings.language != languageBefore)
        inform(text(textid::kLanguageAtNextStart));
}

void CPlaquetDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The canvas and the library pass on right clicks they leave unhandled;
    // those are theirs, not a request for this menu.
    QWidget* under = childAt(event->pos());
    if (under && under != mToolbar) {
        event->accept();
        return;
    }
    QMenu menu(this);
    QAction* projection = menu.addAction(text(projectionShown() ? kTextHideProjection : kTextShowProjection));
    projection->setEnabled(appState().machine.projectionAvailable);
    connect(projection, &QAction::triggered, this, [this] { setProjectionShown(!projectionShown()); });
    menu.addAction(mProjector->libraryAction());
    menu.addSeparator();
    menu.addAction(mAbout);
    menu.exec(event->globalPos());
}

void CPlaquetDlg::showAbout() {
    QMessageBox box(QMessageBox::NoIcon, QString(text(textid::kAbout)).remove('&').remove("..."),
                    QStringLiteral("%1\nQt %2").arg(QString::fromUtf8(kProgramTitle), qVersion()),
                    QMessageBox::Ok, this);
    box.setIconPixmap(programIcon().pixmap(64, 64));
    runDialog(box);
}

void CPlaquetDlg::showSummary() {
    CSumInfoDlg dlg(mProject, appState().language, this);
    dlg.setMaterialUse(mExtras->materialUseLine());
    runDialog(dlg);
}

void CPlaquetDlg::openDisplaySelection(bool quantityMode) {
    const Selection& current = mProject.selection;
    if (current.none() || current.drawing >= static_cast<int>(mProject.drawings.size()))
        return;
    DrawingRecord& drawing = mProject.drawings[static_cast<size_t>(current.drawing)];
    CSelPartShowDlg dlg(drawing, appState().language,
                        quantityMode ? CSelPartShowDlg::Mode::Quantity
                                     : CSelPartShowDlg::Mode::Selection,
                        static_cast<size_t>(current.piece), this);
    if (runDialog(dlg) != QDialog::Accepted)
        return; // Cancel put the records back
    mLibrary->afterDisplaySelection(quantityMode);
    refreshProperties(); // the quantities may have changed under the panel
    if (!quantityMode || dlg.selection().changed())
        markChanged();
}

void CPlaquetDlg::openShapeEditor() {
    const Selection& current = mProject.selection;
    if (current.none() || current.drawing >= static_cast<int>(mProject.drawings.size()))
        return;
    AppState& state = appState();
    DrawingRecord& drawing = mProject.drawings[static_cast<size_t>(current.drawing)];
    // The other sizes are chosen in the display selection dialog's size-mark mode.
    CSizeMarkDlg::chooseOtherSizes = [](DrawingRecord& d, const LanguageTable& texts,
                                        size_t piece,
                                        QWidget* parent) -> std::optional<std::vector<size_t>> {
        CSelPartShowDlg dlg(d, texts, CSelPartShowDlg::Mode::SizeMarkTargets, piece, parent);
        if (runDialog(dlg) != QDialog::Accepted)
            return std::nullopt;
        return dlg.targets();
    };
    CSizeMarkDlg dlg(drawing, static_cast<size_t>(current.piece), state.settings,
                     state.programFolder, state.writableFolder() + SizeLibrary::kFileName,
                     state.language, this);
    runDialog(dlg);
    // The piece in hand and the library show the edited copy from now on.
    mCanvas->takePiece(current.drawing, current.piece);
    mLibrary->viewport()->update();
    if (dlg.drawingChanged())
        markChanged();
}

void CPlaquetDlg::addRectangle() {
    int d = mProject.selection.drawing;
    if (d < 0 || d >= static_cast<int>(mProject.drawings.size()))
        return; // the rectangle belongs to the current drawing; without one, no dialog
    AppState& state = appState();
    DrawingRecord& drawing = mProject.drawings[static_cast<size_t>(d)];
    CAddRectDlg dlg(drawing, state.settings, state.settingsPath(), state.language, this);
    if (runDialog(dlg) != QDialog::Accepted)
        return;
    plaquet::addRectangle(drawing, dlg.input());
    mLibrary->refresh();
    markChanged();
}

void CPlaquetDlg::reject() {
    // Cancel and the close box take the same road; Escape never gets here.
    close();
}

void CPlaquetDlg::closeEvent(QCloseEvent* event) {
    if (mClosing || mImportThread || !confirmClose()) {
        event->ignore();
        return;
    }
    mClosing = true;
    mCanvas->clearAll();
    event->accept();
    done(QDialog::Rejected);
}

void CPlaquetDlg::keyPressEvent(QKeyEvent* event) {
    if (!mToolbar->handleKey(event, true))
        event->accept(); // nothing else closes or leaves the window by key
}

void CPlaquetDlg::keyReleaseEvent(QKeyEvent* event) {
    if (!mToolbar->handleKey(event, false))
        event->accept();
}

void CPlaquetDlg::mouseMoveEvent(QMouseEvent* event) {
    // The pointer is over the main window's own area, outside every panel.
    mLibrary->clearHover();
    mCanvas->update();
    QDialog::mouseMoveEvent(event);
}

void CPlaquetDlg::handleLayoutKey(int key, Qt::KeyboardModifiers, bool down) {
    static const std::pair<int, WorkspaceKey> keys[] = {
        {Qt::Key_Shift, WorkspaceKey::Shift}, {Qt::Key_Control, WorkspaceKey::Control},
        {Qt::Key_Space, WorkspaceKey::Space}, {Qt::Key_Left, WorkspaceKey::Left},
        {Qt::Key_Right, WorkspaceKey::Right}, {Qt::Key_Up, WorkspaceKey::Up},
        {Qt::Key_Down, WorkspaceKey::Down},   {Qt::Key_A, WorkspaceKey::A},
        {Qt::Key_Q, WorkspaceKey::Q},         {Qt::Key_Z, WorkspaceKey::Z},
        {Qt::Key_Escape, WorkspaceKey::Escape}};
    for (auto [qtKey, workspaceKey] : keys)
        if (qtKey == key)
            mCanvas->key(workspaceKey, down);
}

} // namespace plaquet
