// The "自动填充" panel.
#include "nesting/ui/CAutoFillDlg.h"

#include "platform/TextCodec.h"
#include "platform/qt/TextIds.h"
#include "settings/AppState.h"
#include "settings/CIni.h"
#include "settings/MessageTexts.h"
#include "settings/SettingsKeys.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <thread>

namespace plaquet {

// Start clamps this to between 1 and the hardware thread count, where a count of 0 counts as 1;
// with threads at 2 and one core, the fill gets 1.
int CAutoFillDlg::threads = 2;

// One fill run, shared by the window and the worker thread: the thread's closure holds its own
// shared_ptr, so the options and result outlive a later replacement of mRun.
struct CAutoFillDlg::Run {
    // The engine reads this through options.stop; stop(), finishNow(), the destructor and
    // showProgress (when the project no longer matches) set it.
    std::atomic<bool> stop{false};
    // Only the window thread sets this, in ended() after the final result is shown, so a progress
    // post still queued then cannot replace that result.
    bool over = false; ///< its end was taken; late progress is dropped
    std::shared_ptr<const ProjectFill> fill;
    nesting::FillOptions options;
    nesting::FillResult result;
};

CAutoFillDlg::CAutoFillDlg(CITSViewDlg& canvas, AppState& state, QWidget* parent)
    : QDialog(parent), mCanvas(canvas), mState(state) {
    setWindowFlag(Qt::Tool);
    setModal(false);
    auto* grid = new QGridLayout(this);
    auto label = [this](int id) {
        auto* l = new QLabel(this);
        setTextId(l, id);
        return l;
    };
    mSeconds = new QDoubleSpinBox(this);
    mSeconds->setObjectName(QString::number(kSeconds));
    mSeconds->setRange(1, 3600);
    mSeconds->setDecimals(0);
    // The stored value is clamped to the spin box's range, so a stored 0 shows as 1.
    mSeconds->setValue(std::clamp(state.settings.autofill_s, 1.0, 3600.0));
    mGap = new QDoubleSpinBox(this);
    mGap->setObjectName(QString::number(kGap));
    // As hand placement keeps at least 0.1 mm: pieces that touch would be
    // refused when the proposal is accepted.
    mGap->setRange(0.1, 50);
    mGap->setDecimals(1);
    mGap->setSingleStep(0.5);
    mGap->setValue(std::clamp(state.settings.autofill_gap, 0.1, 50.0));
    mDrawing = new QComboBox(this);
    mDrawing->setObjectName(QString::number(kDrawing));
    mTurns = new QComboBox(this);
    mTurns->setObjectName(QString::number(kTurns));
    // Typed text is parsed by turnsEdited; the items are presets.
    mTurns->setEditable(true);
    mTurns->addItems(
        {QStringLiteral("0,180"), QStringLiteral("0"), QStringLiteral("0,90,180,270")});
    grid->addWidget(label(kSecondsLabel), 0, 0);
    grid->addWidget(mSeconds, 0, 1);
    grid->addWidget(label(kGapLabel), 1, 0);
    grid->addWidget(mGap, 1, 1);
    grid->addWidget(label(kDrawingLabel), 2, 0);
    grid->addWidget(mDrawing, 2, 1);
    grid->addWidget(label(kTurnsLabel), 3, 0);
    grid->addWidget(mTurns, 3, 1);
    mCounter = new QLabel(this);
    mCounter->setObjectName(QStringLiteral("counter"));
    grid->addWidget(mCounter, 4, 0, 1, 2);
    auto make = [this](int id) {
        auto* b = new QPushButton(this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        setTextId(b, id);
        mButtons[id] = b;
        return b;
    };
    grid->addWidget(make(kStart), 5, 0);
    grid->addWidget(make(kStop), 5, 1);
    grid->addWidget(make(kAccept), 6, 0);
    grid->addWidget(make(kDiscard), 6, 1);
    mStatus = new QLabel(this);
    mStatus->setObjectName(QStringLiteral("status"));
    mStatus->setWordWrap(true);
    grid->addWidget(mStatus, 7, 0, 1, 2);
    applyTexts(this, kCommand, [this](int id) { return text(id); });

    connect(mButtons[kStart], &QPushButton::clicked, this, [this] { start(); });
    connect(mButtons[kStop], &QPushButton::clicked, this, &CAutoFillDlg::stop);
    connect(mButtons[kAccept], &QPushButton::clicked, this, [this] { acceptProposal(); });
    connect(mButtons[kDiscard], &QPushButton::clicked, this, &CAutoFillDlg::discard);
    connect(mDrawing, &QComboBox::activated, this, &CAutoFillDlg::drawingChosen);
    // Picking a preset and finishing typed text both go through turnsEdited, which stores the
    // turns for the chosen drawing.
    connect(mTurns, &QComboBox::activated, this, [this](int) { turnsEdited(); });
    connect(mTurns->lineEdit(), &QLineEdit::editingFinished, this, &CAutoFillDlg::turnsEdited);
    // fillDrawings ends in drawingChosen, so the turns field holds the chosen drawing's turns
    // before refresh sets the buttons.
    fillDrawings();
    refresh();
}

CAutoFillDlg::~CAutoFillDlg() {
    // The worker must end before the Run and the QThread go away: stop is raised first so the wait
    // is short.
    if (mThread) {
        mRun->stop = true;
        mThread->wait();
        delete mThread;
    }
}

QString CAutoFillDlg::text(int id) const {
    return QString::fromStdString(mState.text(id));
}

QString CAutoFillDlg::counterText() const {
    return mCounter->text();
}

QString CAutoFillDlg::statusText() const {
    return mStatus->text();
}

QAbstractButton* CAutoFillDlg::button(int id) const {
    auto it = mButtons.find(id);
    return it == mButtons.end() ? nullptr : it->second;
}

// --- settings -------------------------------------------------------------------

std::string CAutoFillDlg::drawingKey(int drawing) const {
    // Returns the drawing file's name without its folders, with ini-breaking characters replaced.
    // For example, "jobs/a=b.dxf" gives "a_b.dxf". It returns empty with no project or an index
    // out of range, and turnsOf and turnsEdited take that as "no key of its own".
    const Project* project = mCanvas.project();
    if (!project || drawing < 0 || size_t(drawing) >= project->drawings.size())
        return {};
    std::string path = narrowToUtf8(project->drawings[size_t(drawing)].path());
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        path = path.substr(slash + 1);
    // An ini key holds neither '=' nor a line break.
    for (char& c : path)
        if (c == '=' || c == '\n' || c == '\r' || c == '[' || c == ']')
            c = '_';
    return path;
}

std::vector<double> CAutoFillDlg::turnsOf(int drawing) const {
    // The order is the drawing's own saved list, then the general setting, then {0, 180}.
    // turnsOf(-1) therefore gives the general turns that start() uses.
    std::vector<double> fallback = parseTurns(mState.settings.autofill_turns);
    if (fallback.empty())
        fallback = {0, 180};
    const std::string key = drawingKey(drawing);
    if (key.empty())
        return fallback;
    // The ini is read afresh on each call, so turns stored by turnsEdited show at once.
    CIni ini;
    ini.SetPath(mState.settingsPath());
    std::vector<double> own = parseTurns(ini.ReadString(kTurnsSection, key, ""));
    return own.empty() ? fallback : own;
}

void CAutoFillDlg::fillDrawings() {
    const Project* project = mCanvas.project();
    // The index is read before clear(), which empties the box and loses it.
    const int keep = mDrawing->currentIndex();
    mDrawing->clear();
    if (project)
        for (size_t d = 0; d < project->drawings.size(); ++d)
            mDrawing->addItem(QString::fromStdString(drawingKey(int(d))));
    int chosen = keep;
    // A selected drawing in the project overrides the previous choice.
    if (project && !project->selection.none())
        chosen = project->selection.drawing;
    // If the project shrank from 6 drawings to 3, a kept index of 5 becomes 2. With no drawings
    // the clamp gives 0, the index is set to -1, and drawingChosen(-1) disables the field.
    chosen = std::clamp(chosen, 0, std::max(0, mDrawing->count() - 1));
    mDrawing->setCurrentIndex(mDrawing->count() > 0 ? chosen : -1);
    drawingChosen(mDrawing->currentIndex());
}

void CAutoFillDlg::drawingChosen(int index) {
    // With no drawing, the field stays disabled and shows the general turns.
    mTurns->setEnabled(index >= 0);
    mTurns->setEditText(QString::fromStdString(formatTurns(turnsOf(index))));
}

void CAutoFillDlg::turnsEdited() {
    const int d = mDrawing->currentIndex();
    const std::vector<double> turns = parseTurns(mTurns->currentText().toStdString());
    const std::string key = drawingKey(d);
    // An empty key means no drawing to store under.
    if (turns.empty() || key.empty()) {
        // Nothing usable typed: the drawing's turns as they are.
        drawingChosen(d);
        return;
    }
    CIni ini;
    ini.SetPath(mState.settingsPath());
    ini.WriteString(kTurnsSection, key, formatTurns(turns));
    // The field then shows the turns in formatTurns' form, as stored.
    mTurns->setEditText(QString::fromStdString(formatTurns(turns)));
}

void CAutoFillDlg::storeSettings() {
    Settings& s = mState.settings;
    // Nothing is written when both values are unchanged. Only these two keys are saved.
    if (s.autofill_s == mSeconds->value() && s.autofill_gap == mGap->value())
        return;
    s.autofill_s = mSeconds->value();
    s.autofill_gap = mGap->value();
    saveSettingsKeys(s, mState.settingsPath(), {"autofill_s", "autofill_gap"});
}

// --- the fill ---------------------------------------------------------------------

bool CAutoFillDlg::start() {
    LayoutWorkspace* workspace = mCanvas.workspace();
    const Project* project = mCanvas.project();
    // A thread that has been stopped but not yet ended still blocks a new start.
    if (mThread || !workspace || !project)
        return false;
    // The drawing list is rebuilt so drawingTurns, indexed by drawing position, follows the
    // current project.
    fillDrawings();
    storeSettings();
    ProjectFillSettings settings;
    settings.gapMm = mGap->value();
    settings.turns = turnsOf(-1);
    for (size_t d = 0; d < project->drawings.size(); ++d)
        settings.drawingTurns.push_back(turnsOf(int(d)));
    settings.workWidthMm = mCanvas.machineWidthMm();
    settings.workHeightMm = mCanvas.machineHeightMm();
    // The fill is built from the project as it is now; matches() later tells whether the project
    // still fits it.
    auto fill = std::make_shared<const ProjectFill>(*project, settings);
    // The old proposal and preview go before anything else, so they are also cleared when there is
    // nothing to fill.
    mProposal.clear();
    mLast.reset();
    mUpdates = 0;
    workspace->setFillPreview({});
    mCanvas.applyWorkspaceRequests();
    // A non-empty nothingToDo() ends the start here, with no thread.
    if (!fill->nothingToDo().empty()) {
        mCounter->clear();
        mStatus->setText(text(textid::kNothingToFill));
        refresh();
        return false;
    }

    auto run = std::make_shared<Run>();
    run->fill = fill;
    run->options.seconds = mSeconds->value();
    run->options.threads =
        std::clamp(threads, 1, std::max(1, int(std::thread::hardware_concurrency())));
    // Every start uses seed 1.
    run->options.seed = 1;
    run->options.stop = &run->stop;
    // The closure is stored in run->options, so capturing the shared_ptr would keep the Run alive
    // through itself. The raw pointer is only used after mRun.get() equals it, and mRun then owns
    // it.
    Run* raw = run.get();
    run->options.progress = [this, raw](const nesting::FillProgress& p) {
        // On the worker: the layout goes over to the window's thread.
        QMetaObject::invokeMethod(
            this,
            [this, raw, p] {
                if (mRun.get() == raw && !raw->over)
                    showProgress(p);
            },
            Qt::QueuedConnection);
    };
    mRun = run;
    mCounter->setText(
        text(textid::kFillCounter).arg(0).arg(fill->piecesToPlace()).arg(0.0, 0, 'f', 1));
    mStatus->setText(text(textid::kFilling));
    QThread* thread =
        QThread::create([run] { run->result = nesting::fill(run->fill->problem(), run->options); });
    mThread = thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        // finishNow may already have ended this thread and cleared mThread; the later finished
        // signal is then ignored.
        if (thread == mThread)
            ended();
    });
    thread->start();
    refresh();
    return true;
}

void CAutoFillDlg::showProgress(const nesting::FillProgress& p) {
    LayoutWorkspace* workspace = mCanvas.workspace();
    if (!workspace || !mRun)
        return;
    const Project* project = mCanvas.project();
    if (!project || !mRun->fill->matches(*project)) {
        // Pieces were deleted under the fill: what it proposes names others.
        mRun->stop = true;
        mProposal.clear();
        workspace->setFillPreview({});
        mCanvas.applyWorkspaceRequests();
        refresh();
        return;
    }
    mLast = p;
    ++mUpdates;
    mProposal = mRun->fill->placed(p.placements);
    workspace->setFillPreview(mProposal);
    mCanvas.applyWorkspaceRequests();
    // For example, a placed area of 30 in a free area of 120 shows 25.0; a free area of 0 shows 0.
    const double percent = p.freeArea > 0 ? 100.0 * p.placedArea / p.freeArea : 0.0;
    mCounter->setText(
        text(textid::kFillCounter).arg(p.placedPieces).arg(p.totalPieces).arg(percent, 0, 'f', 1));
    refresh();
    emit progressed();
}

void CAutoFillDlg::ended() {
    if (!mThread)
        return;
    // The thread has finished or is stopping, so the wait is short; it makes run->result complete
    // before it is read.
    mThread->wait();
    // deleteLater, not delete, because ended() can run inside the handler of this thread's
    // finished signal.
    mThread->deleteLater();
    mThread = nullptr;
    // The result is the best layout; it also stands when no round improved.
    showProgress(mRun->result);
    // Set after the final showProgress, so any progress still queued is dropped.
    mRun->over = true;
    mStatus->setText(text(textid::kFillEnded));
    refresh();
    emit fillEnded();
}

void CAutoFillDlg::stop() {
    if (mRun)
        mRun->stop = true;
}

// This blocks the window in ended()'s wait until the engine honours stop, and then the result
// shows as the proposal.
void CAutoFillDlg::finishNow() {
    if (!mThread)
        return;
    mRun->stop = true;
    ended();
}

size_t CAutoFillDlg::acceptProposal() {
    finishNow();
    LayoutWorkspace* workspace = mCanvas.workspace();
    // mProposal is only filled by showProgress, which needs mRun, so the empty test must come
    // before the dereference of mRun.
    if (!workspace || mProposal.empty() || !mCanvas.project() ||
        !mRun->fill->matches(*mCanvas.project()))
        return 0;
    const size_t n = workspace->acceptFill(std::move(mProposal));
    // The moved-from vector is cleared so Accept and Discard see no proposal.
    mProposal.clear();
    mCanvas.applyWorkspaceRequests();
    mStatus->setText(text(textid::kFillAccepted).arg(n));
    refresh();
    hide();
    return n;
}

void CAutoFillDlg::discard() {
    finishNow();
    mProposal.clear();
    if (LayoutWorkspace* workspace = mCanvas.workspace()) {
        workspace->setFillPreview({});
        mCanvas.applyWorkspaceRequests();
    }
    mStatus->clear();
    refresh();
    hide();
}

void CAutoFillDlg::refresh() {
    mButtons[kStart]->setEnabled(!mThread);
    mButtons[kStop]->setEnabled(mThread != nullptr);
    mButtons[kAccept]->setEnabled(!mProposal.empty());
    // Discard stays enabled while a thread runs or a proposal exists.
    mButtons[kDiscard]->setEnabled(mThread != nullptr || !mProposal.empty());
    mSeconds->setEnabled(!mThread);
    mGap->setEnabled(!mThread);
}

// Escape hides the panel through discard instead of QDialog::reject.
void CAutoFillDlg::reject() { discard(); }

void CAutoFillDlg::closeEvent(QCloseEvent* event) {
    // Closing the panel loses nothing of the project: the proposal goes.
    discard();
    QDialog::closeEvent(event);
}

} // namespace plaquet
