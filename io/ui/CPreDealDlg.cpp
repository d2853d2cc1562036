// Other pre-processing dialog layout.
#include "CPreDealDlg.h"

#include "DialogTexts.h"
#include "platform/qt/TextIds.h"
#include "projection/ui/ColourSwatch.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace plaquet {

// Reads the stored values once, then lays out a grid: the two checkboxes span rows 0 and 1, the
// four labelled colour rows fill rows 2 to 5, and the OK/Cancel box sits on row 6.
CPreDealDlg::CPreDealDlg(Settings& settings, const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mSettings(settings) {
    const PreDealValues v = PreDealValues::fromSettings(settings);
    auto* grid = new QGridLayout(this);
    mHole = new QCheckBox;
    setTextId(mHole, 1089);
    mInout = new QCheckBox;
    setTextId(mInout, 1085);
    grid->addWidget(mHole, 0, 0, 1, 2);
    grid->addWidget(mInout, 1, 0, 1, 2);
    mHole->setChecked(v.dealHole);
    mInout->setChecked(v.dealInout);

    // Outer, inner, text, then the four hole classes on one row.
    const int swatchIds[7] = {1094, 1052, 1050, 1095, 1096, 1097, 1098};
    const int labelIds[4] = {1090, 1091, 1092, 1093};
    for (int row = 0; row < 4; ++row) {
        auto* label = new QLabel;
        setTextId(label, labelIds[row]);
        grid->addWidget(label, row + 2, 0);
        auto* line = new QHBoxLayout;
        // Rows 0 to 2 each hold one swatch, at the index of the row; row 3 holds indices 3 to 6
        // (first 3, count 4). Together they fill all seven slots, which accept() reads without a
        // null check.
        const int first = row < 3 ? row : 3, count = row < 3 ? 1 : 4;
        for (int i = first; i < first + count; ++i) {
            mSwatches[i] = new ColourSwatch;
            // The object name carries the swatch's id from swatchIds, which is index-aligned with
            // the colours array.
            mSwatches[i]->setObjectName(QString::number(swatchIds[i]));
            // The colour is kept as int32_t in the values and cast to uint32_t for the swatch;
            // accept() casts it back.
            mSwatches[i]->setColour(uint32_t(v.colours[i]));
            line->addWidget(mSwatches[i]);
        }
        line->addStretch();
        grid->addLayout(line, row + 2, 1);
    }
    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    grid->addWidget(buttons, 6, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Runs after every child has its text id, so the captions are all set in one pass under dialog
    // id 156.
    applyTexts(this, 156, languageText(texts));
}

// Builds fresh values from the controls and writes them to the settings before closing. Cancel
// goes through QDialog::reject, so the settings are left unchanged.
void CPreDealDlg::accept() {
    PreDealValues v;
    v.dealHole = mHole->isChecked();
    v.dealInout = mInout->isChecked();
    for (size_t i = 0; i < 7; ++i)
        v.colours[i] = int32_t(mSwatches[i]->colour());
    v.applyTo(mSettings);
    QDialog::accept();
}

} // namespace plaquet
