// Layout and commands of the display selection dialog.
#include "workspace/ui/CSelPartShowDlg.h"
#include "settings/MessageTexts.h"

#include "settings/LanguageTable.h"
#include "platform/qt/TextIds.h"
#include "workspace/core/QuantityEdit.h"
#include "workspace/ui/CModifyCntDlg.h"
#include "workspace/ui/CModifyOneCntDlg.h"
#include "workspace/ui/CSelPartShowViewDlg.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace plaquet {

// The default runs the dialog modally and returns its result code; the static can be replaced so
// that a caller answers instead.
std::function<int(QDialog&)> CSelPartShowDlg::runDialog = [](QDialog& dialog) {
    return dialog.exec();
};

namespace {
constexpr int kDialogText = 139;
constexpr int kSizeMarkTitle = textid::kSizeMarkTargetsTitle;
} // namespace

CSelPartShowDlg::CSelPartShowDlg(DrawingRecord& drawing, const LanguageTable& texts, Mode mode,
                                 size_t currentPiece, QWidget* parent)
    : QDialog(parent), mTexts(texts), mSelection(drawing, mode, currentPiece) {
    // Preview and list both work on mSelection. The single-count editor is a child of the preview
    // and stays hidden until a right click in quantity mode.
    mPreview = new CSelPartShowViewDlg(mSelection, texts);
    mPreview->setObjectName(QStringLiteral("140"));
    mOne = new CModifyOneCntDlg(texts, mPreview);
    mOne->hide();

    mList = new QListWidget;
    mList->setObjectName(QStringLiteral("1012"));
    mList->setFixedWidth(200);
    // One checkable item per family, in the order of families(), so a list row is the family index
    // that setChecked and checked take.
    for (const std::string& family : mSelection.families()) {
        auto* item = new QListWidgetItem(QString::fromStdString(family), mList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    // Writes the checks with the list's signals blocked, so the initial state does not come back
    // through itemChanged.
    syncChecks();

    // Hiding is done in the preview; the list only chooses what it lists.
    mHint = new QLabel(QString::fromStdString(texts.text(textid::kDisplayClickHint)));
    mHint->setObjectName(QStringLiteral("hint"));
    mHint->setWordWrap(true);
    mHint->setFixedWidth(mList->width());

    auto* side = new QVBoxLayout;
    side->addWidget(mList, 1);
    side->addWidget(mHint);
    // autoDefault is off, so no side button becomes the dialog's default and Return in the list
    // presses none of them.
    auto button = [&](int id, auto slot) {
        auto* b = new QPushButton;
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        setTextId(b, id);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
        return b;
    };
    button(1013, [this] {
        mSelection.checkAll();
        redraw();
    });
    button(1014, [this] {
        mSelection.uncheckAll();
        redraw();
    });
    button(1043, [this] {
        mSelection.invertListed();
        redraw();
    });
    // The batch quantity button exists in every mode but is shown only in quantity mode.
    QPushButton* batch = button(1060, [this] { batchQuantities(); });
    batch->setVisible(mode == Mode::Quantity);
    side->addSpacing(20);
    button(1, [this] { accept(); });
    button(2, [this] { reject(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(10);
    layout->addWidget(mPreview, 1);
    layout->addLayout(side);

    connect(mList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Fires for a check toggled in the list; syncChecks blocks signals, so the dialog's own
        // check updates do not come back here.
        mSelection.setChecked(static_cast<size_t>(mList->row(item)),
                              item->checkState() == Qt::Checked);
        redraw();
    });
    auto refill = [this] {
        mSelection.refill();
        redraw();
    };
    // Only the operator's choices refill: the current row a list takes on
    // when it gets the focus must not show pieces by itself.
    connect(mList, &QListWidget::itemClicked, this, refill);
    connect(mList, &QListWidget::itemDoubleClicked, this, refill);
    connect(mList, &QListWidget::itemActivated, this, refill);
    // Moving through the list with the keys is the operator's choice too.
    connect(mList, &QListWidget::currentRowChanged, this, [this, refill](int row) {
        // Refills only while a key press in the list is being handled (see eventFilter). A row of
        // -1 means no current row.
        if (mKeySelecting && row >= 0)
            refill();
    });
    mList->installEventFilter(this);
    // A toggle in the preview closes the single-count editor.
    connect(mPreview, &CSelPartShowViewDlg::toggled, mOne, &QWidget::hide);
    connect(mPreview, &CSelPartShowViewDlg::quantityEditRequested, this,
            [this](int index, QRect cell) {
                // Right clicks outside quantity mode are ignored. index is a listed index and p
                // the drawing piece it lists. The editor gets a pointer into drawing.counts, so
                // its edits go straight into the record. The third argument says whether the
                // piece's foot mode is on.
                if (mSelection.mode() != Mode::Quantity)
                    return;
                size_t p = mSelection.listed()[static_cast<size_t>(index)];
                PieceCount& count = mSelection.drawing().counts[p];
                mOne->Edit(&count, index, count.footMode() != PieceCount::kFootModeOff);
                mOne->PlaceOver(cell);
                mOne->show();
                mOne->raise();
            });
    // After the editor applies a count, the preview repaints to show it.
    connect(mOne, &CModifyOneCntDlg::applied, mPreview, qOverload<>(&QWidget::update));
    // SelectAll (Ctrl+A) shows every piece, not only the listed ones' checks.
    auto* all = new QShortcut(QKeySequence::SelectAll, this);
    connect(all, &QShortcut::activated, this, [this] {
        mSelection.showAll();
        redraw();
    });

    applyTexts(this, kDialogText, [&texts](int id) { return QString::fromStdString(texts.text(id)); });
    // Set after applyTexts, so in size-mark mode this title is the last one set.
    if (mode == Mode::SizeMarkTargets)
        setWindowTitle(QString::fromStdString(texts.text(kSizeMarkTitle)));
    // Maximised, and sized so by hand: without a window manager (or before
    // it acts) nothing else would give the preview its room.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

void CSelPartShowDlg::syncChecks() {
    QSignalBlocker block(mList);
    for (int row = 0; row < mList->count(); ++row)
        mList->item(row)->setCheckState(mSelection.checked(static_cast<size_t>(row)) ? Qt::Checked
                                                                                      : Qt::Unchecked);
}

void CSelPartShowDlg::redraw() {
    syncChecks();
    // The selection changed, so an open single-count editor may stand over another piece's cell;
    // it is hidden.
    mOne->hide();
    mPreview->update();
}

void CSelPartShowDlg::batchQuantities() {
    // With no piece visible there is nothing to batch. The dialog gets the visible count and
    // whether any visible piece counts left and right; only an accepted answer is written into the
    // drawing.
    if (mSelection.visibleCount() == 0)
        return;
    CModifyCntDlg dlg(static_cast<int>(mSelection.visibleCount()), mSelection.anyVisibleLeftRight(),
                      mTexts, this);
    if (runDialog(dlg) != QDialog::Accepted)
        return;
    applyBatchQuantities(mSelection.drawing(), dlg.quantities());
    mOne->hide();
    mPreview->update();
}

bool CSelPartShowDlg::eventFilter(QObject* watched, QEvent* event) {
    // A key press changes the current row while the list handles it; the
    // flag lasts until its release (auto-repeat sends presses only).
    if (watched == mList) {
        // Only events of the list change the flag, and the event is never consumed.
        if (event->type() == QEvent::KeyPress)
            mKeySelecting = true;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
            mKeySelecting = false;
    }
    return QDialog::eventFilter(watched, event);
}

void CSelPartShowDlg::accept() {
    // The dialog closes only when the selection accepts, which also fills mTargets; otherwise it
    // stays open.
    if (mSelection.accept(&mTargets))
        QDialog::accept();
}

void CSelPartShowDlg::reject() {
    // The selection restores the saved records before the dialog closes.
    mSelection.cancel();
    QDialog::reject();
}

} // namespace plaquet
