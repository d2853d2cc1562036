// Export-and-cut panel: one button, a question, and the five-second pause.
#include "CTransFormDlg.h"
#include "settings/MessageTexts.h"

#include "DialogTexts.h"
#include "platform/qt/TextIds.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

namespace plaquet {

namespace {
constexpr int kDialogId = 143;
constexpr int kButtonId = 1046;
// Text 1046 is the "..." of the import settings and the merge button of the
// size-mark editor; one table cannot caption all three, so the panel's
// only button takes the panel's own text.
constexpr int kButtonTextId = kDialogId;
constexpr int kQuestionCaption = textid::kConfirm;
constexpr int kQuestionText = textid::kCutQuestion;
} // namespace

CTransFormDlg::CTransFormDlg(const LanguageTable& texts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), mTexts(texts) {
    setObjectName(QString::number(kDialogId));
    mButton = new QPushButton(this);
    mButton->setObjectName(QString::number(kButtonId));
    setTextId(mButton, kButtonTextId);
    QFont f = mButton->font();
    f.setPixelSize(24);
    mButton->setFont(f);
    mButton->setMinimumSize(220, 60);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(mButton);
    applyTexts(this, 0, languageText(texts));
    connect(mButton, &QPushButton::clicked, this, &CTransFormDlg::onPressed);
}

bool CTransFormDlg::askQuestion() {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(mTexts.text(kQuestionCaption)),
                    QString::fromStdString(mTexts.text(kQuestionText)),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void CTransFormDlg::onPressed() {
    if (!mGuard.pressAllowed(now()))
        return;
    bool yes = confirm ? confirm() : askQuestion();
    if (!yes || !hasPlacedPieces || !hasPlacedPieces())
        return;
    mGuard.confirmed(now());
    emit exportAndCutRequested();
}

} // namespace plaquet
