// "自动填充": fills the rest of the hide (or the working area) with the pieces
// still to cut. The project is read into a nesting problem, the engine runs
// on a worker thread while the window goes on, the best layout so far shows
// translucent on canvas and projector with a counter, and Stop, Accept and
// Discard end it. Accept adds ordinary placements as one undo step; Discard
// leaves the project as it was.
#pragma once

#include "workspace/core/ProjectFill.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QThread;

namespace plaquet {

class CITSViewDlg;
struct AppState;

class CAutoFillDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kCommand = 1270, ///< "自动填充": the caption, the toolbar button and the menu entry
        kSecondsLabel = 1271,
        kGapLabel = 1272,
        kDrawingLabel = 1273,
        kTurnsLabel = 1274,
        kStart = 1275,
        kStop = 1276,
        kAccept = 1277,
        kDiscard = 1278,
        kSeconds = 1281, ///< fields without a caption: their ids are object names
        kGap = 1282,
        kDrawing = 1283,
        kTurns = 1284,
    };
    /// The settings section that keeps each drawing's turns, by file name.
    static constexpr const char* kTurnsSection = "autofill_turns";

    /// Works on the canvas's project and workspace (the canvas outlives it);
    /// reads and stores its settings through `state`.
    CAutoFillDlg(CITSViewDlg& canvas, AppState& state, QWidget* parent = nullptr);
    ~CAutoFillDlg() override;

    /// Reads the project and starts the fill with the values shown; false
    /// (and the reason shown) when a fill runs or nothing is left to place.
    bool start();
    /// Asks the fill to stop; the best layout so far stays for Accept or
    /// Discard.
    void stop();
    /// Ends the fill (stopping it first) and adds its layout to the project;
    /// returns how many pieces were added.
    size_t acceptProposal();
    /// Ends the fill (stopping it first) and drops its layout.
    void discard();
    bool running() const { return mThread != nullptr; }
    /// The layout shown (the best so far).
    const std::vector<PlacedPiece>& proposal() const { return mProposal; }
    /// Layouts received from the fill since it started.
    int updates() const { return mUpdates; }
    /// "placed n of m, x % of the free area".
    QString counterText() const;
    QString statusText() const;
    QAbstractButton* button(int controlId) const;

    /// Threads the fill uses (1 or 2; tests keep it at 1).
    static int threads;

signals:
    /// A better layout is shown.
    void progressed();
    /// The fill has ended (finished, stopped or cut by its time limit).
    void fillEnded();

public slots:
    /// Escape: as Discard.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Run;
    void showProgress(const nesting::FillProgress& progress);
    void ended();
    /// Waits for a stopped fill to hand back its layout.
    void finishNow();
    void refresh();
    void fillDrawings();
    void drawingChosen(int index);
    void turnsEdited();
    std::vector<double> turnsOf(int drawing) const;
    std::string drawingKey(int drawing) const;
    void storeSettings();
    QString text(int id) const;

    CITSViewDlg& mCanvas;
    AppState& mState;
    QThread* mThread = nullptr;
    std::shared_ptr<Run> mRun;
    std::vector<PlacedPiece> mProposal;
    std::optional<nesting::FillProgress> mLast;
    int mUpdates = 0;
    QLabel* mCounter = nullptr;
    QLabel* mStatus = nullptr;
    QDoubleSpinBox* mSeconds = nullptr;
    QDoubleSpinBox* mGap = nullptr;
    QComboBox* mDrawing = nullptr;
    QComboBox* mTurns = nullptr;
    std::map<int, QAbstractButton*> mButtons;
};

} // namespace plaquet
