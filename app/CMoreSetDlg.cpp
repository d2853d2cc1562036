// Settings dialog widgets; the values are taken and stored by MoreSetValues.
#include "CMoreSetDlg.h"
#include "settings/MessageTexts.h"

#include "settings/AppState.h"
#include "platform/qt/TextIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace plaquet {

namespace {
// Turns an id into its text in the chosen language, taken from the process-wide table.
QString text(int id) {
    return QString::fromStdString(appState().text(id));
}

// Shown until the calibration library is part of the program.
constexpr int kCalibrationUnavailableText = textid::kCalibrationUnavailable;
constexpr int kNoticeTitleText = textid::kNotice;
} // namespace

// Both hooks start empty. An empty runCalibration makes calibrate show the unavailable notice. An
// empty openFillSettings disables the "..." button beside the fill check box.
std::function<bool(QWidget*)> CMoreSetDlg::runCalibration;
std::function<void(QWidget*)> CMoreSetDlg::openFillSettings;

CMoreSetDlg::CMoreSetDlg(Settings& settings, std::string path, QWidget* parent)
    : QDialog(parent), mSettings(settings), mPath(std::move(path)) {
    auto* grid = new QGridLayout;
    // Captions go in column 0 of the given row; the matching field is added in column 1.
    auto label = [&](int id, int row) {
        auto* l = new QLabel;
        setTextId(l, id);
        grid->addWidget(l, row, 0);
    };
    auto check = [](int id) {
        auto* c = new QCheckBox;
        setTextId(c, id);
        return c;
    };
    label(1072, 0);
    mLanguage = new QComboBox;
    mLanguage->setObjectName("1069");
    mLanguage->addItems({text(textid::kLanguageChinese), QStringLiteral("English")});
    // The third language only once it is one (a copy of English until
    // translated), or while it is the one chosen.
    if (settings.language == 2 || LanguageTable::thirdLanguageDiffers(appState().baseFolder))
        mLanguage->addItem(text(textid::kLanguageOther));
    grid->addWidget(mLanguage, 0, 1);
    label(1073, 1);
    grid->addWidget(mLayoutDis = new QLineEdit, 1, 1);
    label(1070, 2);
    grid->addWidget(mRotate1 = new QLineEdit, 2, 1);
    label(1071, 3);
    grid->addWidget(mRotate2 = new QLineEdit, 3, 1);
    mLayoutDis->setObjectName("1002");
    mRotate1->setObjectName("1003");
    mRotate2->setObjectName("1004");

    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(mFillPart = check(1036));
    mFillSettings = new QPushButton;
    setTextId(mFillSettings, 1053);
    mFillSettings->setFixedWidth(32);
    fillRow->addWidget(mFillSettings);
    fillRow->addStretch();
    auto* cameraRow = new QHBoxLayout;
    cameraRow->addWidget(mUseCamera = check(1099));
    mCalibrateButton = new QPushButton;
    setTextId(mCalibrateButton, 1086);
    cameraRow->addWidget(mCalibrateButton);
    cameraRow->addStretch();

    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(mShowGrid = check(1084));
    box->addWidget(mShowTxt = check(1045));
    box->addWidget(mAutoLeftRight = check(1035));
    box->addLayout(fillRow);
    box->addWidget(mFlagExport = check(1037));
    box->addLayout(cameraRow);
    box->addWidget(mMinApp = check(1098));
    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    box->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    MoreSetValues v = MoreSetValues::fromSettings(settings);
    // A stored language beyond the items present shows no selection (index -1). For example, 2
    // gives -1 when the third item was left out, and collect then returns -1.
    mLanguage->setCurrentIndex(v.language >= 0 && v.language < mLanguage->count() ? v.language
                                                                                  : -1);
    mLayoutDis->setText(QString::fromStdString(v.layoutDis));
    mRotate1->setText(QString::fromStdString(v.rotateAng1));
    mRotate2->setText(QString::fromStdString(v.rotateAng2));
    mShowGrid->setChecked(v.showGrid);
    mShowTxt->setChecked(v.showTxt);
    mAutoLeftRight->setChecked(v.autoLeftRight);
    mFillPart->setChecked(v.fillPart);
    mFlagExport->setChecked(v.flagExport);
    mUseCamera->setChecked(v.useCamera);
    mMinApp->setChecked(v.minApp);
    // The calibrate button is usable only while camera use is checked. The toggled connection
    // below keeps this in step with later clicks.
    mCalibrateButton->setEnabled(v.useCamera);
    // This reads the hook once, here. Setting it after construction does not enable the button.
    mFillSettings->setEnabled(static_cast<bool>(openFillSettings));

    connect(mUseCamera, &QCheckBox::toggled, mCalibrateButton, &QWidget::setEnabled);
    connect(mFillSettings, &QPushButton::clicked, this, [this] {
        if (openFillSettings)
            openFillSettings(this);
    });
    connect(mCalibrateButton, &QPushButton::clicked, this, &CMoreSetDlg::calibrate);
    applyTexts(this, 145, text);
}

// Text fields are copied exactly as typed; no number is parsed or checked here.
MoreSetValues CMoreSetDlg::collect() const {
    MoreSetValues v;
    v.language = mLanguage->currentIndex();
    v.layoutDis = mLayoutDis->text().toStdString();
    v.rotateAng1 = mRotate1->text().toStdString();
    v.rotateAng2 = mRotate2->text().toStdString();
    v.showGrid = mShowGrid->isChecked();
    v.showTxt = mShowTxt->isChecked();
    v.autoLeftRight = mAutoLeftRight->isChecked();
    v.fillPart = mFillPart->isChecked();
    v.flagExport = mFlagExport->isChecked();
    v.useCamera = mUseCamera->isChecked();
    v.minApp = mMinApp->isChecked();
    return v;
}

void CMoreSetDlg::accept() {
    // The outcome is stored before the dialog closes, so outcome() is valid once exec returns
    // Accepted.
    mOutcome = applyMoreSet(collect(), mSettings, mPath);
    QDialog::accept();
}

void CMoreSetDlg::calibrate() {
    // The camera choice is stored first, so the calibration reads it even though the dialog is
    // then closed as rejected. The main window therefore treats this like Cancel and applies none
    // of the other edits.
    storeCameraForCalibration(mSettings, mPath);
    mCalibrate = true;
    QDialog::reject();
    // The dialog is already closed, so the calibration and the notice open over the dialog's
    // parent when there is one.
    QWidget* parent = parentWidget() ? parentWidget() : this;
    if (!runCalibration || !runCalibration(parent))
        QMessageBox::information(parent, text(kNoticeTitleText), text(kCalibrationUnavailableText));
}

} // namespace plaquet
