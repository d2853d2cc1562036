// Batch quantity dialog layout and its OK rule.
#include "CModifyCntDlg.h"
#include "settings/MessageTexts.h"

#include "settings/LanguageTable.h"
#include "platform/qt/TextIds.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace plaquet {

CModifyCntDlg::CModifyCntDlg(int selectedCount, bool leftRight, const LanguageTable& texts,
                             QWidget* parent)
    : QDialog(parent) {
    auto* grid = new QGridLayout(this);
    auto edit = [](int id, const QString& value) {
        auto* e = new QLineEdit(value);
        e->setObjectName(QString::number(id));
        return e;
    };
    auto label = [](int id, int text) {
        auto* l = new QLabel;
        l->setObjectName(QString::number(id));
        setTextId(l, text);
        return l;
    };
    // The selection count is shown but read-only, since the dialog only sets quantities and never
    // changes which pieces are selected.
    auto* count = edit(1002, QString::number(selectedCount));
    count->setReadOnly(true);
    grid->addWidget(label(1077, 1077), 0, 0);
    grid->addWidget(count, 0, 1);
    // Without leftRight the first two rows carry the plain planned/completed captions instead of
    // the left-foot ones, while the label keeps object name 1065.
    grid->addWidget(label(1065, leftRight ? 1065 : textid::kPlannedCount), 1, 0);
    grid->addWidget(mLeftPlanned = edit(1003, "10"), 1, 1);
    grid->addWidget(label(1066, leftRight ? 1066 : textid::kCompletedCount), 2, 0);
    grid->addWidget(mLeftCompleted = edit(1004, "0"), 2, 1);
    auto* rightPlannedLabel = label(1067, 1067);
    auto* rightCompletedLabel = label(1068, 1068);
    // Both right-foot edits are always created, because the check box handler and accept() read
    // all four fields; when hidden they keep "10" and "0" and are still passed to
    // readBatchQuantities.
    mRightPlanned = edit(1005, "10");
    mRightCompleted = edit(1006, "0");
    mOnlyPlanned = new QCheckBox;
    setTextId(mOnlyPlanned, 1078);
    if (leftRight) {
        grid->addWidget(rightPlannedLabel, 3, 0);
        grid->addWidget(mRightPlanned, 3, 1);
        grid->addWidget(rightCompletedLabel, 4, 0);
        grid->addWidget(mRightCompleted, 4, 1);
        grid->addWidget(mOnlyPlanned, 5, 0, 1, 2);
    } else {
        // Right foot rows hidden; the check box takes the first of their rows.
        for (QWidget* w :
             {static_cast<QWidget*>(rightPlannedLabel), static_cast<QWidget*>(rightCompletedLabel),
              static_cast<QWidget*>(mRightPlanned), static_cast<QWidget*>(mRightCompleted)}) {
            // Parenting the hidden widgets to the dialog makes the dialog delete them and keeps
            // them in its widget tree for applyTexts below.
            w->setParent(this);
            w->hide();
        }
        grid->addWidget(mOnlyPlanned, 3, 0, 1, 2);
    }
    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    // The buttons sit on row 6 in both layouts, so without leftRight rows 4 and 5 are simply
    // empty.
    grid->addWidget(buttons, 6, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Checking saves each completed text in mKeptCompleted before clearing and disabling the
    // field, and unchecking puts it back; for example "3" becomes an empty, disabled field and
    // returns as "3".
    connect(mOnlyPlanned, &QCheckBox::toggled, this, [this](bool only) {
        QLineEdit* completed[2] = {mLeftCompleted, mRightCompleted};
        for (int i = 0; i < 2; ++i) {
            if (only) {
                mKeptCompleted[i] = completed[i]->text();
                completed[i]->clear();
            } else {
                completed[i]->setText(mKeptCompleted[i]);
            }
            completed[i]->setEnabled(!only);
        }
    });
    // Texts are applied last, once every widget is a child of the dialog.
    applyTexts(this, 152, [&texts](int id) { return QString::fromStdString(texts.text(id)); });
}

void CModifyCntDlg::accept() {
    QuantityTexts t{mLeftPlanned->text().toStdString(), mLeftCompleted->text().toStdString(),
                    mRightPlanned->text().toStdString(), mRightCompleted->text().toStdString()};
    auto q = readBatchQuantities(t, mOnlyPlanned->isChecked());
    // On rejected input the dialog stays open and mResult keeps its previous value, which is why
    // quantities() is only meaningful after OK.
    if (!q)
        return; // stays open on the field to correct
    mResult = *q;
    QDialog::accept();
}

} // namespace plaquet
