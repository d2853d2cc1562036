// Text colour dialog layout.
#include "CColor1Dlg.h"

#include "ColourSwatch.h"
#include "settings/LanguageTable.h"
#include "platform/qt/TextIds.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace plaquet {

// The buttons are created without text and given ids only; the lambda passed to applyTexts turns
// an id into the language table's text.
CColor1Dlg::CColor1Dlg(const LanguageTable& texts, QWidget* parent) : QDialog(parent) {
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel;
    setTextId(label, 1075);
    grid->addWidget(label, 0, 0);
    mSwatch = new ColourSwatch;
    mSwatch->setObjectName("1046");
    mSwatch->setMinimumSize(80, 24);
    grid->addWidget(mSwatch, 0, 1);
    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    grid->addWidget(buttons, 1, 0, 1, 2);
    // The box's accepted and rejected signals close the dialog with the matching result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    applyTexts(this, 155, [&texts](int id) { return QString::fromStdString(texts.text(id)); });
}

// The dialog keeps no copy of the colour: both calls go to the swatch, so colour() reflects any
// change made there.
void CColor1Dlg::setColour(uint32_t ref) {
    mSwatch->setColour(ref);
}
uint32_t CColor1Dlg::colour() const {
    return mSwatch->colour();
}

} // namespace plaquet
