// DXF import settings dialog layout; rules in ImportNamingChoice.
#include "CImportSetDlg.h"

#include "DialogTexts.h"
#include "platform/qt/TextIds.h"
#include "projection/ui/CColor1Dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace plaquet {

// mChoice is built from the two samples and the current naming settings; the dialog only shows its
// state and passes clicks on to it.
CImportSetDlg::CImportSetDlg(const std::string& sampleText, const std::string& sampleBlock,
                             Settings& settings, std::string path, const LanguageTable& texts,
                             QWidget* parent)
    : QDialog(parent), mSettings(settings), mTexts(texts), mPath(std::move(path)),
      mChoice(sampleText, sampleBlock, settings.txt_type, settings.split_ch, settings.dat_name != 0,
              settings.chosenParts) {
    auto* grid = new QGridLayout(this);
    // Makes a read-only field with the given text and its id as object name.
    auto readOnly = [](const std::string& text, int id) {
        auto* e = new QLineEdit(QString::fromStdString(text));
        e->setObjectName(QString::number(id));
        e->setReadOnly(true);
        return e;
    };
    mUseText = new QCheckBox;
    setTextId(mUseText, 1022);
    mUseBlock = new QCheckBox;
    setTextId(mUseBlock, 1023);
    auto* textSample = readOnly(sampleText, 1002);
    auto* blockSample = readOnly(sampleBlock, 1003);
    grid->addWidget(mUseText, 0, 0);
    grid->addWidget(textSample, 0, 1);
    grid->addWidget(mUseBlock, 1, 0);
    grid->addWidget(blockSample, 1, 1);
    auto* sepLabel = new QLabel;
    setTextId(sepLabel, 1074);
    // The separator field starts from the stored split_ch.
    mSeparator = new QLineEdit(QString::fromStdString(settings.split_ch));
    mSeparator->setObjectName("1004");
    grid->addWidget(sepLabel, 2, 0);
    grid->addWidget(mSeparator, 2, 1);
    mParts = new QListWidget;
    mParts->setObjectName("1012");
    // The list spans both columns under the samples and the separator.
    grid->addWidget(mParts, 3, 0, 1, 2);
    mDatName = new QCheckBox;
    setTextId(mDatName, 1024);
    mColour = new QPushButton;
    setTextId(mColour, 1046);
    mColour->setFixedWidth(32);
    auto* datLine = new QHBoxLayout;
    datLine->addWidget(mDatName);
    datLine->addWidget(mColour);
    datLine->addStretch();
    grid->addLayout(datLine, 4, 0, 1, 2);
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    setTextId(ok, 1);
    setTextId(cancel, 2);
    grid->addWidget(buttons, 5, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A bold 20-pixel copy of the dialog's font goes to the widgets listed; the label and the
    // colour button keep the normal font.
    QFont bold = font();
    bold.setPixelSize(20);
    bold.setBold(true);
    for (QWidget* w : std::initializer_list<QWidget*>{mParts, mUseText, mUseBlock, mDatName, ok,
                                                      cancel, textSample, blockSample, mSeparator})
        w->setFont(bold);

    // Whether each box is enabled and ticked comes from mChoice and not straight from the
    // settings.
    mUseText->setEnabled(mChoice.textEnabled());
    mUseBlock->setEnabled(mChoice.blockEnabled());
    mUseText->setChecked(mChoice.textChecked());
    mUseBlock->setChecked(mChoice.blockChecked());
    mDatName->setChecked(mChoice.datName());
    mColour->setEnabled(mChoice.datName());
    // The list is filled once here and rebuilt after every change below.
    fillList();

    // clicked fires only on a user action, not on setChecked, so the set-up above does not rebuild
    // the list.
    connect(mUseText, &QCheckBox::clicked, this, [this](bool on) {
        mChoice.setTextChecked(on);
        fillList();
    });
    connect(mUseBlock, &QCheckBox::clicked, this, [this](bool on) {
        mChoice.setBlockChecked(on);
        fillList();
    });
    // Each edit of the separator rebuilds the list from mChoice, so ticks made in the list since
    // the last rebuild are replaced by mChoice's own.
    connect(mSeparator, &QLineEdit::textChanged, this, [this](const QString& s) {
        mChoice.setSeparator(s.toStdString());
        fillList();
    });
    connect(mDatName, &QCheckBox::toggled, mColour, &QWidget::setEnabled);
    // A colour confirmed in the colour dialog goes into the settings at once, even if this dialog
    // is cancelled later.
    connect(mColour, &QPushButton::clicked, this, [this] {
        CColor1Dlg dlg(mTexts, this);
        dlg.setColour(uint32_t(mSettings.txt_clr));
        if (dlg.exec() == QDialog::Accepted)
            mSettings.txt_clr = int32_t(dlg.colour());
    });
    applyTexts(this, 142, languageText(texts));
}

void CImportSetDlg::fillList() {
    // clear() deletes the old rows before the list is rebuilt from mChoice.items().
    mParts->clear();
    for (const auto& item : mChoice.items()) {
        auto* row = new QListWidgetItem(QString::fromStdString(item.text), mParts);
        // Rows can be ticked but not selected.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CImportSetDlg::accept() {
    // The ticks are collected in row order, which is the order of mChoice.items() because fillList
    // built the rows from it.
    std::vector<bool> checked;
    for (int i = 0; i < mParts->count(); ++i)
        checked.push_back(mParts->item(i)->checkState() == Qt::Checked);
    // mChoice turns the row ticks and the dat-name box into the values stored below.
    const auto r = mChoice.accept(checked, mDatName->isChecked());
    mSettings.txt_type = r.txtType;
    mSettings.split_ch = r.splitCh;
    mSettings.dat_name = r.datName;
    mSettings.chosenParts = r.chosenParts;
    // The naming keys are saved to the file mPath before the dialog closes.
    mSettings.saveDxfNamingKeys(mPath);
    QDialog::accept();
}

} // namespace plaquet
