// Fill entry dialog.
#include "projection/ui/CPrjColorSetDlg.h"

#include "platform/qt/TextIds.h"
#include "projection/ui/ColourSwatch.h"
#include "settings/LanguageTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace plaquet {

// Edits one FillEntry: a check box for enabled, a line edit for the key and a swatch for the
// colour. setEntry loads the fields and picks add or edit mode. tryAccept, wired to OK, validates
// and copies the fields into mEntry only before accepting, so a cancelled dialog leaves entry() as
// it was given. New keys are checked against the caller's size table, held by reference, which
// must therefore outlive the dialog.
std::function<void(QWidget*, const QString&)> CPrjColorSetDlg::showMessage = [](QWidget* parent,
                                                                               const QString& text) {
    QMessageBox::information(parent, QString(), text);
};

CPrjColorSetDlg::CPrjColorSetDlg(const std::vector<FillEntry>& sizes, const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mSizes(sizes), mTexts(texts) {
    auto* grid = new QGridLayout(this);
    auto label = [&](int id, int row) {
        auto* l = new QLabel;
        setTextId(l, id);
        grid->addWidget(l, row, 0);
    };
    label(1080, 0);
    mEnabled = new QCheckBox;
    mEnabled->setObjectName("1047");
    grid->addWidget(mEnabled, 0, 1);
    label(1081, 1);
    mKey = new QLineEdit;
    mKey->setObjectName("1002");
    grid->addWidget(mKey, 1, 1);
    label(1082, 2);
    mSwatch = new ColourSwatch;
    mSwatch->setObjectName("1046");
    mSwatch->setMinimumSize(80, 24);
    grid->addWidget(mSwatch, 2, 1);
    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrjColorSetDlg::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    applyTexts(this, 151, [&texts](int id) { return QString::fromStdString(texts.text(id)); });
}

void CPrjColorSetDlg::setEntry(const FillEntry& entry, bool editMode) {
    mEdit = editMode;
    mEntry = entry;
    mEnabled->setChecked(entry.enabled != 0);
    mKey->setText(QString::fromStdString(entry.key));
    // A read-only key in edit mode stops an entry from being renamed to a key that already exists.
    mKey->setReadOnly(editMode);
    mSwatch->setColour(entry.color);
}

void CPrjColorSetDlg::tryAccept() {
    // The key is trimmed, so a key of only spaces counts as empty and OK then does nothing, with
    // no message.
    const std::string key = mKey->text().trimmed().toStdString();
    if (key.empty())
        return;
    if (!mEdit) {
        // The trimmed key is compared exactly with the stored keys, so a difference in case counts
        // as a different key.
        for (const FillEntry& e : mSizes)
            if (e.key == key) {
                showMessage(this, QString::fromStdString(mTexts.text(100044)));
                return;
            }
        // In edit mode mEntry keeps the key given to setEntry.
        mEntry.key = key;
    }
    // The flag is stored as 1 or 0, as fillList and readChecks expect.
    mEntry.enabled = mEnabled->isChecked() ? 1 : 0;
    mEntry.color = mSwatch->colour();
    accept();
}

} // namespace plaquet
