// The hide tools window.
#include "leather/ui/CHideToolDlg.h"

#include "platform/qt/TextIds.h"
#include "settings/LanguageTable.h"
#include "settings/MessageTexts.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace plaquet {

// Wraps the QImage's pixels without copying, using bytesPerLine as the row step because Qt may pad
// rows. cvtColor then writes a new BGR matrix, so the returned image does not refer to the
// QImage's buffer, which is freed on return.
std::function<cv::Mat(const QString& path)> CHideToolDlg::readPhoto = [](const QString& path) {
    QImage image;
    if (!image.load(path))
        return cv::Mat();
    image = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat rgb(image.height(), image.width(), CV_8UC3, image.bits(), size_t(image.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
};

// Each button is kept in mButtons under its control id. The combo boxes' item indices are used
// directly as ZoneKind and AcceptedGrade values, so their order follows the text ids counted from
// kKindDefect and kGradeAny.
CHideToolDlg::CHideToolDlg(CITSViewDlg& canvas, const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mCanvas(canvas), mTexts(texts) {
    setWindowFlag(Qt::Tool);
    setModal(false);
    auto* grid = new QGridLayout(this);
    auto make = [this](int id, bool checkable) {
        auto* b = new QPushButton(this);
        b->setCheckable(checkable);
        b->setFocusPolicy(Qt::NoFocus);
        setTextId(b, id);
        mButtons[id] = b;
        return b;
    };
    grid->addWidget(make(kDetect, false), 0, 0);
    grid->addWidget(make(kAccept, false), 0, 1);
    // Only the three tool buttons are checkable, and refresh sets their checked states from the
    // workspace's current tool.
    grid->addWidget(make(kOutline, true), 1, 0);
    grid->addWidget(make(kDrawZone, true), 1, 1);
    grid->addWidget(make(kSelectZone, true), 2, 0);
    grid->addWidget(make(kDeleteZone, false), 2, 1);
    auto* kindLabel = new QLabel(this);
    setTextId(kindLabel, kZoneKindLabel);
    mKind = new QComboBox(this);
    mKind->setObjectName(QStringLiteral("zoneKind"));
    for (int k = 0; k < kZoneKindCount; ++k)
        mKind->addItem(text(kKindDefect + k));
    grid->addWidget(kindLabel, 3, 0);
    grid->addWidget(mKind, 3, 1);
    auto* gradeLabel = new QLabel(this);
    setTextId(gradeLabel, kPieceGradeLabel);
    mGrade = new QComboBox(this);
    mGrade->setObjectName(QStringLiteral("pieceGrade"));
    for (int g = 0; g < 3; ++g)
        mGrade->addItem(text(kGradeAny + g));
    grid->addWidget(gradeLabel, 4, 0);
    grid->addWidget(mGrade, 4, 1);
    grid->addWidget(make(kUndo, false), 5, 0);
    grid->addWidget(make(kClose, false), 5, 1);
    mStatus = new QLabel(this);
    mStatus->setObjectName(QStringLiteral("status"));
    mStatus->setWordWrap(true);
    grid->addWidget(mStatus, 6, 0, 1, 2);
    applyTexts(this, kCaption, [this](int id) { return text(id); });

    connect(mButtons[kDetect], &QPushButton::clicked, this, [this] { detect(); });
    connect(mButtons[kAccept], &QPushButton::clicked, this, &CHideToolDlg::acceptCandidate);
    for (int id : {kOutline, kDrawZone, kSelectZone})
        connect(mButtons[id], &QPushButton::clicked, this, [this, id] { chooseTool(id); });
    // The canvas is asked to apply the workspace's requests even when there is no workspace.
    connect(mButtons[kDeleteZone], &QPushButton::clicked, this, [this] {
        if (LayoutWorkspace* w = mCanvas.workspace())
            w->deleteSelectedZone();
        mCanvas.applyWorkspaceRequests();
        refresh();
    });
    connect(mButtons[kUndo], &QPushButton::clicked, this, [this] {
        if (LayoutWorkspace* w = mCanvas.workspace()) {
            // Undo of the hide's edits, whichever tool is chosen.
            LeatherEditor& e = w->leatherEditor();
            if (w->leatherTool() == LeatherTool::None)
                e.undo();
            else
                w->undo();
        }
        mCanvas.applyWorkspaceRequests();
        refresh();
    });
    connect(mButtons[kClose], &QPushButton::clicked, this, &QDialog::close);
    // activated fires only on the operator's choice, not on setCurrentIndex. This means refresh
    // can show the current piece's grade without that grade being written back.
    connect(mKind, &QComboBox::activated, this, [this](int index) {
        if (LayoutWorkspace* w = mCanvas.workspace())
            w->setZoneKind(ZoneKind(index));
        mCanvas.applyWorkspaceRequests();
    });
    connect(mGrade, &QComboBox::activated, this, [this](int index) {
        LayoutWorkspace* w = mCanvas.workspace();
        if (!w || !w->hasCurrentPiece())
            return;
        w->leatherEditor().setPieceGrade(w->currentDrawing(), w->currentPiece(), AcceptedGrade(index));
        mCanvas.applyWorkspaceRequests();
    });
    refresh();
}

// A QThread must not be destroyed while it is running, so a search still in progress is waited
// for.
CHideToolDlg::~CHideToolDlg() {
    if (mThread) {
        mThread->wait();
        delete mThread;
    }
}

QString CHideToolDlg::text(int id) const { return QString::fromStdString(mTexts.text(id)); }

void CHideToolDlg::setStatus(const QString& t) { mStatus->setText(t); }

QString CHideToolDlg::statusText() const { return mStatus->text(); }

// Unlike mButtons[id], find adds no entry, so an unknown id gives nullptr.
QAbstractButton* CHideToolDlg::button(int id) const {
    auto it = mButtons.find(id);
    return it == mButtons.end() ? nullptr : it->second;
}

bool CHideToolDlg::detect() {
    if (mThread)
        return false;
    // A zero or negative photograph width or height counts as no photograph.
    const QString path = mCanvas.photoPath();
    if (path.isEmpty() || !(mCanvas.photoWidth() > 0) || !(mCanvas.photoHeight() > 0)) {
        setStatus(text(textid::kNoPhotograph));
        return false;
    }
    const leather::ImageRectMm rect{mCanvas.photoX(), mCanvas.photoY(), mCanvas.photoWidth(),
                                    mCanvas.photoHeight()};
    // The photograph may show the floor around the table: only the working
    // area is searched.
    leather::HideDetectOptions options;
    options.tableMm = {0, 0, mCanvas.machineWidthMm(), mCanvas.machineHeightMm()};
    // The worker lambda captures copies only, never this. result is shared with the finished slot,
    // which reads it only after the thread has ended, so the two never use it at once. read is
    // copied so that replacing readPhoto during a search does not affect that search.
    auto result = std::make_shared<leather::HideDetection>();
    auto read = readPhoto;
    mThread = QThread::create([path, rect, options, result, read] {
        const cv::Mat photo = read(path);
        if (photo.empty()) {
            // found stays false, so finished reports this reason alongside no hide found.
            result->reason = "cannot read " + path.toStdString();
            return;
        }
        *result = leather::detectHide(photo, rect, options);
    });
    // The slot runs on this dialog's thread, so the canvas and the buttons are only touched there.
    connect(mThread, &QThread::finished, this, [this, result] { finished(result); });
    setStatus(text(textid::kDetectingHide));
    // refresh runs with mThread already set, so Detect and Accept stay disabled until the search
    // ends.
    refresh();
    mThread->start();
    return true;
}

void CHideToolDlg::finished(std::shared_ptr<leather::HideDetection> result) {
    // finished is emitted shortly before the thread stops running, so the wait makes sure it has
    // stopped before it is deleted. Clearing mThread re-enables Detect at refresh.
    mThread->wait();
    delete mThread;
    mThread = nullptr;
    mLast = *result;
    if (result->found) {
        mCanvas.setHideCandidate(result->hide);
        // The area is shown in square metres to two decimals: 1 850 000 mm² appears as 1.85.
        setStatus(text(textid::kHideFound)
                      .arg(result->areaMm2 / 1e6, 0, 'f', 2)
                      .arg(int(result->hide.holes.size())));
    } else {
        // Clearing the candidate on failure stops an earlier dashed hide from being accepted.
        mCanvas.setHideCandidate(std::nullopt);
        setStatus(text(textid::kNoHideFound) + " " + QString::fromStdString(result->reason));
    }
    // refresh runs before the signal, so listeners find the buttons already re-enabled.
    refresh();
    emit detectionFinished(result->found);
}

void CHideToolDlg::acceptCandidate() {
    LayoutWorkspace* w = mCanvas.workspace();
    if (!w || !mCanvas.hideCandidate())
        return;
    // The candidate is cleared once it is copied, so Accept is disabled on refresh.
    w->leatherEditor().setHide(*mCanvas.hideCandidate());
    mCanvas.setHideCandidate(std::nullopt);
    mCanvas.applyWorkspaceRequests();
    refresh();
}

void CHideToolDlg::chooseTool(int id) {
    LayoutWorkspace* w = mCanvas.workspace();
    if (!w)
        return;
    // Any id other than Outline and DrawZone maps to SelectZone. currentIndex is −1 for an empty
    // box, and that is clamped to zone kind 0.
    const LeatherTool tool = id == kOutline ? LeatherTool::Outline
                             : id == kDrawZone ? LeatherTool::DrawZone
                                               : LeatherTool::SelectZone;
    // A second press on the chosen tool puts it down: the layout again.
    w->setLeatherTool(w->leatherTool() == tool ? LeatherTool::None : tool,
                      ZoneKind(std::max(0, mKind->currentIndex())));
    mCanvas.applyWorkspaceRequests();
    refresh();
}

void CHideToolDlg::refresh() {
    LayoutWorkspace* w = mCanvas.workspace();
    const LeatherTool tool = w ? w->leatherTool() : LeatherTool::None;
    mButtons[kDetect]->setEnabled(!mThread);
    mButtons[kAccept]->setEnabled(!mThread && mCanvas.hideCandidate().has_value());
    mButtons[kOutline]->setChecked(tool == LeatherTool::Outline);
    // Outline editing is enabled only once the leather has a hide, and Delete only with the select
    // tool.
    mButtons[kOutline]->setEnabled(w && !w->leatherEditorLeather().hide.empty());
    mButtons[kDrawZone]->setChecked(tool == LeatherTool::DrawZone);
    mButtons[kSelectZone]->setChecked(tool == LeatherTool::SelectZone);
    mButtons[kDeleteZone]->setEnabled(tool == LeatherTool::SelectZone);
    // Undo also counts an unfinished draft, not only recorded steps.
    mButtons[kUndo]->setEnabled(w && (w->leatherEditor().undoSteps() > 0 || !w->leatherEditor().draft().empty()));
    mGrade->setEnabled(w && w->hasCurrentPiece());
    if (w && w->hasCurrentPiece())
        mGrade->setCurrentIndex(int(w->leatherEditorLeather().grade(w->currentDrawing(), w->currentPiece())));
}

void CHideToolDlg::closeEvent(QCloseEvent* event) {
    // Closing puts the tool down, so the left button places pieces again.
    if (LayoutWorkspace* w = mCanvas.workspace()) {
        w->setLeatherTool(LeatherTool::None);
        mCanvas.applyWorkspaceRequests();
    }
    QDialog::closeEvent(event);
}

} // namespace plaquet
