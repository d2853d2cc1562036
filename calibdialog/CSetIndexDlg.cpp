// Numbering a cross mark.
#include "calibdialog/CSetIndexDlg.h"

#include "calibdialog/GarrowModule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

// The marks are copied at opening, so duplicates are checked against the marks as they were when
// the dialog opened, including the new unnumbered one.
CSetIndexDlg::CSetIndexDlg(const std::vector<CViewDlg::Mark>& marks, QWidget* parent)
    : QDialog(parent), mMarks(marks) {
    setObjectName("130");
    setWindowTitle(garrow::text(40115));
    auto* label = new QLabel(garrow::text(40116));
    label->setObjectName("7003");
    mList = new QComboBox;
    mList->setObjectName("1000");
    for (int i = 1; i <= 9; ++i)
        mList->addItem(QString::number(i));
    int highest = 0;
    for (const auto& m : mMarks)
        highest = std::max(highest, m.number);
    // The highest number used picks the index of the next number: highest 3 selects "4", and no
    // numbered marks selects "1". Highest 9 gives index 9, equal to the count, so nothing is
    // selected and OK is refused.
    mList->setCurrentIndex(highest < mList->count() ? highest : -1);
    auto* ok = new QPushButton(garrow::text(40001));
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(garrow::text(40002));
    cancel->setObjectName("2");
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(mList, 0, 1);
    grid->addWidget(ok, 1, 0);
    grid->addWidget(cancel, 1, 1);
    connect(ok, &QPushButton::clicked, this, &CSetIndexDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSetIndexDlg::reject);
}

// With no selection OK does nothing. A number already in use shows a message and the dialog stays
// open.
void CSetIndexDlg::accept() {
    if (mList->currentIndex() < 0)
        return;
    const int n = mList->currentIndex() + 1;
    for (const auto& m : mMarks)
        if (m.number == n) {
            garrow::messageBox()(this, garrow::text(40000), QStringLiteral("序号已经存在!"));
            return;
        }
    mNumber = n;
    QDialog::accept();
}
