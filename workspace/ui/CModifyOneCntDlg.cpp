// Single piece quantity editor.
#include "CModifyOneCntDlg.h"
#include "settings/MessageTexts.h"

#include "settings/LanguageTable.h"
#include "platform/qt/TextIds.h"
#include "workspace/core/QuantityEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace plaquet {

// Builds four label/edit rows (labels 1061–1064, edits 1002–1005) and an OK/Cancel row; the frame
// stays hidden until Edit is called.
CModifyOneCntDlg::CModifyOneCntDlg(const LanguageTable& texts, QWidget* parent)
    : QFrame(parent), mTexts(texts) {
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        mLabels[i] = new QLabel;
        mLabels[i]->setObjectName(QString::number(1061 + i));
        mEdits[i] = new QLineEdit;
        mEdits[i]->setObjectName(QString::number(1002 + i));
        grid->addWidget(mLabels[i], i, 0);
        grid->addWidget(mEdits[i], i, 1);
    }
    auto* ok = new QPushButton;
    setTextId(ok, 1);
    auto* cancel = new QPushButton;
    setTextId(cancel, 2);
    grid->addWidget(ok, 4, 0);
    grid->addWidget(cancel, 4, 1);
    connect(ok, &QPushButton::clicked, this, &CModifyOneCntDlg::ok);
    // Cancel only hides the frame: mCount stays set and no applied signal is sent.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    applyTexts(this, 0, [this](int id) { return text(id); });
    hide();
}

QString CModifyOneCntDlg::text(int id) const {
    return QString::fromStdString(mTexts.text(id));
}

void CModifyOneCntDlg::Edit(PieceCount* count, int position, bool leftRight) {
    mCount = count;
    mPosition = position;
    mLeftRight = leftRight;
    // With a null count nothing is filled or shown, and a later OK returns at once.
    if (!count)
        return;
    const int32_t values[4] = {count->leftPlanned(), count->leftCompleted(), count->rightPlanned(),
                               count->rightCompleted()};
    for (int i = 0; i < 4; ++i) {
        mEdits[i]->setText(QString::number(values[i]));
        // Rows 2 and 3 hold the right foot and are shown only with leftRight.
        mEdits[i]->setVisible(i < 2 || leftRight);
        mLabels[i]->setVisible(i < 2 || leftRight);
        // Captions are reset on every call so that generic captions set by an earlier single-foot
        // edit do not linger.
        mLabels[i]->setText(text(1061 + i));
    }
    if (!leftRight) {
        mLabels[0]->setText(text(textid::kPlannedCount));
        mLabels[1]->setText(text(textid::kCompletedCount));
    }
    // Resizing before showing means PlaceOver, called after Edit, centres with the new width; for
    // a cell centred at x 200 and a width of 120, the frame goes to x 140.
    adjustSize();
    show();
    raise();
}

void CModifyOneCntDlg::PlaceOver(const QRect& cell) {
    move(cell.center().x() - width() / 2, cell.top());
}

void CModifyOneCntDlg::ok() {
    if (!mCount)
        return;
    QuantityTexts t{mEdits[0]->text().toStdString(), mEdits[1]->text().toStdString(),
                    mEdits[2]->text().toStdString(), mEdits[3]->text().toStdString()};
    // applyOneQuantities writes into the piece's counts; on failure the frame stays open and no
    // signal is sent.
    if (!applyOneQuantities(*mCount, t, mLeftRight))
        return; // stays open on the field to correct
    hide();
    emit applied(mPosition);
}

} // namespace plaquet
