// Import piece settings dialog layout; rules in ImportPartOptions.
#include "CImportPartSetDlg.h"

#include "DialogTexts.h"
#include "platform/qt/TextIds.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace plaquet {

CImportPartSetDlg::CImportPartSetDlg(Settings& settings, std::string path,
                                     const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mSettings(settings), mPath(std::move(path)) {
    // Makes a radio button captioned by a text id; buttons that share a group box exclude one
    // another.
    auto radio = [](int id) {
        auto* r = new QRadioButton;
        setTextId(r, id);
        return r;
    };
    auto* sortBox = new QGroupBox;
    setTextId(sortBox, 1106);
    auto* sortLine = new QHBoxLayout(sortBox);
    // The captions are in Sort order (none, block name, size, area), so index i stands for Sort
    // value i in both the constructor and accept().
    const int sortIds[4] = {1108, 1100, 1101, 1102};
    for (int i = 0; i < 4; ++i)
        sortLine->addWidget(mSort[i] = radio(sortIds[i]));

    auto* filterBox = new QGroupBox;
    setTextId(filterBox, 1107);
    auto* filterLine = new QHBoxLayout(filterBox);
    filterLine->addWidget(mNoFilter = radio(1103));
    filterLine->addWidget(mFilter = radio(1104));
    mMinArea = new QLineEdit;
    mMinArea->setObjectName("1002");
    filterLine->addWidget(mMinArea);

    auto* box = new QVBoxLayout(this);
    box->addWidget(sortBox);
    box->addWidget(filterBox);
    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    box->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const ImportPartOptions o = ImportPartOptions::fromSettings(settings);
    // This indexes mSort by the Sort value, which has to lie between 0 and 3.
    mSort[static_cast<int>(o.sort)]->setChecked(true);
    (o.checkArea ? mFilter : mNoFilter)->setChecked(true);
    mMinArea->setText(QString::fromStdString(o.minAreaText));
    // The area field shows only while the filter is chosen, and the connection below keeps it in
    // step with that radio button.
    mMinArea->setVisible(o.checkArea);
    connect(mFilter, &QRadioButton::toggled, mMinArea, &QWidget::setVisible);
    applyTexts(this, 157, languageText(texts));
}

void CImportPartSetDlg::accept() {
    ImportPartOptions o;
    // Only the checked radio button sets o.sort; if none is checked, the default from
    // ImportPartOptions remains.
    for (int i = 0; i < 4; ++i)
        if (mSort[i]->isChecked())
            o.sort = static_cast<ImportPartOptions::Sort>(i);
    o.checkArea = mFilter->isChecked();
    o.minAreaText = mMinArea->text().toStdString();
    // Rejected values keep the dialog open with the text selected, and nothing is written to the
    // settings.
    if (!o.acceptable()) {
        // The dialog stays open on the value to correct.
        mMinArea->setFocus();
        mMinArea->selectAll();
        return;
    }
    // The options are written before closing, so OK always leaves the settings and the file
    // updated.
    o.apply(mSettings, mPath);
    QDialog::accept();
}

} // namespace plaquet
