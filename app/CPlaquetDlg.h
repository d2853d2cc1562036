// The main window: the toolbar, the piece library, the layout canvas and
// the properties panel, the project commands and the closing questions.
#pragma once

#include "io/core/DrawingReaders.h"
#include "io/core/ImportPipeline.h"
#include "io/core/ProjectSession.h"
#include "model/Project.h"
#include "platform/LocalSocket.h"
#include "settings/RecentFolders.h"

#include <QDialog>
#include <QIcon>
#include <QMessageBox>

#include <functional>

class QAction;
class QThread;

namespace plaquet {

class CBlockInfo;
class CompanionLink;
class CGraphicLibDlg;
class CITSViewDlg;
class CProjectionDlg;
class CLoadingDlg;
class CPartPropertyDlg;
class MainWindowExtras;

class CPlaquetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPlaquetDlg(QWidget* parent = nullptr);
    ~CPlaquetDlg() override;

    /// The caption: the program title, or the title, " - " and `suffix`.
    void SetTitleSuffix(const QString& suffix);

    CBlockInfo* toolbar() const { return mToolbar; }
    CGraphicLibDlg* library() const { return mLibrary; }
    CITSViewDlg* canvas() const { return mCanvas; }
    CLoadingDlg* loadingWindow() const { return mLoading; }
    CPartPropertyDlg* properties() const { return mProperties; }
    /// Material use, the DXF/SVG export and the recovery copies.
    MainWindowExtras* extras() const { return mExtras; }
    /// Starts the recovery copies (every `autosave_s` seconds) in `folder`,
    /// by default the recovery folder beside the settings, and offers a copy
    /// found there once the window runs. Until this is called there are none.
    void startRecovery(const std::string& folder = {});
    Project& project() { return mProject; }
    ProjectSession& session() { return mSession; }

    /// Questions and messages go through these, so tests can answer them.
    using Asker = std::function<QMessageBox::StandardButton(
        const QString& caption, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton)>;
    void setAsker(Asker asker) { mAsker = std::move(asker); }
    /// Picks a file: `save` chooses the save dialog; returns "" when cancelled.
    using FilePicker = std::function<QString(bool save, const QString& qtFilter)>;
    void setFilePicker(FilePicker picker) { mFilePicker = std::move(picker); }
    /// Runs a modal dialog the main window opens (settings, layout summary,
    /// rectangle, import naming) and returns its result; tests replace it to
    /// answer the dialog.
    static std::function<int(QDialog& dialog)> runDialog;

    /// Places the panels for a client area of W x H.
    void layoutPanels(int width, int height);
    /// The project was changed (pieces, counts or layout).
    void markChanged();

    void newProject();
    void openProject();
    /// Returns whether the project was written.
    bool saveProject();
    /// Where the save dialog starts: the project's own file when it has
    /// one, else the folder last used for projects.
    QString projectSaveStart() const;
    /// The closing questions; true when the window may close.
    bool confirmClose();
    /// Import: the file dialog, the read on a worker thread while the loading
    /// window shows, then the preparation and the naming dialog; the record
    /// is built at the posted second phase.
    void startImport();
    /// An import is under way: a file is being read or its pieces wait for
    /// the second phase.
    bool importBusy() const { return mImportThread != nullptr || mImport.hasPending(); }
    /// The import's readers and vector-name font (tests give their own).
    void setImportTools(DrawingReaders readers, TextOutliner outliner);

    /// Looks for the companion cutting program at `socketPath` and announces
    /// the program; a calibration it sends now or later is applied. Until
    /// this is called there is no companion (the export does nothing).
    void startCompanion(const std::string& socketPath = companionSocketPath());
    CompanionLink* companion() const { return mCompanion; }
    /// Hands the placed pieces to the companion; `cut` asks it to cut them.
    void exportLayout(bool cut);

    /// The settings dialog, and what the canvas takes over from it.
    void openSettings();
    /// The layout summary (F5).
    void showSummary();
    /// The about box, and the context-menu entry "关于 Plaquet(&A)..." that opens it.
    void showAbout();
    QAction* aboutAction() const { return mAbout; }
    /// The program's icon, as the desktop entry shows it.
    static QIcon programIcon();
    /// The rectangle dialog for the current drawing (Ctrl+Q on the canvas).
    void addRectangle();
    /// The display selection dialog for the current drawing: in quantity mode
    /// (double click on the current piece) or selection mode (library menu).
    void openDisplaySelection(bool quantityMode);
    /// The piece graphic editor for the current piece (library menu).
    void openShapeEditor();
    /// "显示投影" / "隐藏投影": the projection shows while it is available, the
    /// operator wants it and this window is not minimised.
    bool projectionShown() const;
    void setProjectionShown(bool shown);
    CProjectionDlg* projector() const { return mProjector; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

public slots:
    void reject() override;

private:
    QString text(int id) const;
    /// The folder a file dialog for `kind` starts in.
    QString startFolder(FileKind kind) const;
    /// A "text|pattern|" filter list for a file dialog, labels translated.
    QString dialogFilter(std::string_view barFilter) const;
    QMessageBox::StandardButton ask(int captionId, int textId, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton);
    QMessageBox::StandardButton askText(const QString& caption, const QString& question,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);
    void inform(const QString& message);
    /// Before an export: placed pieces that cross the frame are counted and
    /// the operator says whether they go anyway. True to go on.
    bool confirmOutsidePieces();
    /// The save-first question of new and open; false when the operator
    /// cancelled it or the save he asked for did not happen.
    bool askToSaveFirst();
    /// Saves before the project is left; true when nothing is lost by going
    /// on (saved, or no drawing to save).
    bool saveBeforeLeaving();
    void reportProjectFailure(const ProjectSession::Outcome& outcome, const QString& path);
    void afterProjectReplaced();
    void updateProjectionButton();
    /// Shows or hides the projector by the three conditions above.
    void syncProjector();
    void handleLayoutKey(int key, Qt::KeyboardModifiers mods, bool down);
    void refreshProperties();
    void importWasRead(const QString& path, DrawingReadResult read);
    void finishImport();

    Project mProject;
    ProjectSession mSession;
    CBlockInfo* mToolbar = nullptr;
    CGraphicLibDlg* mLibrary = nullptr;
    CITSViewDlg* mCanvas = nullptr;
    CProjectionDlg* mProjector = nullptr;
    bool mProjectionWanted = true; ///< the operator's "显示投影" / "隐藏投影"
    CPartPropertyDlg* mProperties = nullptr;
    bool mPropertiesUsed = false; ///< the keyboard goes back to the toolbar at the next canvas move
    CLoadingDlg* mLoading = nullptr;
    bool mToolbarEnlarged = false;
    bool mClosing = false;
    Asker mAsker;
    FilePicker mFilePicker;
    DrawingReaders mReaders;
    TextOutliner mOutliner;
    ImportPipeline mImport;
    QThread* mImportThread = nullptr;
    CompanionLink* mCompanion = nullptr;
    MainWindowExtras* mExtras = nullptr;
    friend class MainWindowExtras;
    QAction* mAbout = nullptr;
};

} // namespace plaquet
