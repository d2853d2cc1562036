// Import file dialog: Qt's own file dialog with the options pane added.
#include "CFileDlgEx.h"

#include "settings/FileFilter.h"

#include "CImportPartSetDlg.h"
#include "CPreDealDlg.h"
#include "DialogTexts.h"
#include "io/core/PreDealValues.h"
#include "platform/qt/TextIds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace plaquet {

// By default a child dialog runs modally with exec(); tests swap in their own runner.
std::function<int(QDialog&)> CFileDlgEx::runChild = [](QDialog& d) { return d.exec(); };

CFileDlgEx::CFileDlgEx(Settings& settings, std::string path, const LanguageTable& texts,
                       QWidget* parent)
    : QFileDialog(parent), mSettings(settings), mTexts(texts), mPath(std::move(path)) {
    // The options pane needs Qt's own dialog: a system dialog cannot host it.
    setOption(QFileDialog::DontUseNativeDialog);
    // Exactly one existing file can be chosen, so selectedFiles() holds at most that file.
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Extensions count in any case, as on the drawings' home system.
    setNameFilter(QString::fromStdString(localFileFilter(
        "Supported file(*.dxf *.plt *.ai *.DXF *.PLT *.AI *.Dxf *.Plt *.Ai)", texts)));

    // Builds a check box captioned by a text id and ticked when the setting is nonzero.
    auto check = [](int id, int32_t on) {
        auto* c = new QCheckBox;
        setTextId(c, id);
        c->setChecked(on != 0);
        return c;
    };
    auto* pane = new QWidget;
    pane->setObjectName("144");
    auto* line = new QHBoxLayout(pane);
    line->setContentsMargins(0, 0, 0, 0);
    // The boxes are kept as members because done() reads them back into the settings.
    line->addWidget(mCombine = check(1009, settings.combine_line));
    line->addWidget(mGroup = check(1028, settings.auto_group));
    line->addWidget(mDxfText = check(1029, settings.dxf_txt));
    line->addWidget(mPreDeal = check(1088, settings.pre_deal));
    mPreDealButton = new QPushButton;
    setTextId(mPreDealButton, 1096);
    mPreDealButton->setFixedWidth(32);
    // The pre-deal button is usable only while pre-deal is ticked; the connection below keeps it
    // in step with the box.
    mPreDealButton->setEnabled(settings.pre_deal != 0);
    line->addWidget(mPreDealButton);
    auto* partSet = new QPushButton;
    setTextId(partSet, 1105);
    line->addWidget(partSet);
    line->addStretch();
    // When the dialog's layout is a grid, the pane goes in a new bottom row spanning every column;
    // any other layout just appends it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout()->addWidget(pane);

    connect(mPreDeal, &QCheckBox::toggled, mPreDealButton, &QWidget::setEnabled);
    connect(mPreDealButton, &QPushButton::clicked, this, &CFileDlgEx::openPreDeal);
    // The piece-settings dialog writes its choices to the settings and to mPath when confirmed.
    connect(partSet, &QPushButton::clicked, this, [this] {
        CImportPartSetDlg dlg(mSettings, mPath, mTexts, this);
        runChild(dlg);
    });
    applyTexts(pane, 0, languageText(mTexts));
}

void CFileDlgEx::openPreDeal() {
    CPreDealDlg dlg(mSettings, mTexts, this);
    runChild(dlg);
    // If the pre-deal dialog leaves neither deal_inout nor deal_hole set, pre-deal is settled in
    // the settings and switched off here, along with its button.
    if (!mSettings.deal_inout && !mSettings.deal_hole) {
        settlePreDeal(mSettings);
        mPreDeal->setChecked(false);
        mPreDealButton->setEnabled(false);
    }
}

void CFileDlgEx::done(int result) {
    // done() runs on accept and on cancel alike, so the option boxes reach the settings either
    // way.
    mSettings.combine_line = mCombine->isChecked();
    mSettings.auto_group = mGroup->isChecked();
    mSettings.dxf_txt = mDxfText->isChecked();
    mSettings.pre_deal = mPreDeal->isChecked();
    QFileDialog::done(result);
}

std::optional<QString> CFileDlgEx::chooseImportFile(Settings& settings, const std::string& path,
                                                    const LanguageTable& texts, QWidget* parent,
                                                    const QString& startFolder) {
    CFileDlgEx dlg(settings, path, texts, parent);
    if (!startFolder.isEmpty())
        dlg.setDirectory(startFolder);
    // Cancelling, or a dialog with no selection, gives nullopt; otherwise the first selected file
    // is returned.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

} // namespace plaquet
