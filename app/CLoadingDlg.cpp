// Loading window.
#include "CLoadingDlg.h"

#include "settings/AppState.h"
#include "platform/qt/TextIds.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace plaquet {

CLoadingDlg::CLoadingDlg(QWidget* parent) : QDialog(parent) {
    setModal(false);
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    setTextId(label, kTextId);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    resize(240, 80);
    // applyTexts is given a lookup that reads each id from the process-wide text table.
    applyTexts(this, kTextId, [](int id) { return QString::fromStdString(appState().text(id)); });
}

void CLoadingDlg::showCentred() {
    if (QWidget* p = parentWidget())
        move(p->mapToGlobal(p->rect().center()) - rect().center());
    show();
    // The dialog paints before the caller starts a read that blocks, while user input is held back
    // so no command runs meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace plaquet
