// Main window: title and key handling; the panels join it as they are built.
#include "CPlaquetDlg.h"

#include "app/core/AppState.h"

#include <QKeyEvent>

namespace plaquet {

CPlaquetDlg::CPlaquetDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetTitleSuffix({});
    resize(1280, 800);
    setWindowState(Qt::WindowMaximized);
}

void CPlaquetDlg::SetTitleSuffix(const QString& suffix) {
    QString title = QString::fromUtf8(kProgramTitle);
    if (!suffix.isEmpty())
        title += " - " + suffix;
    setWindowTitle(title);
}

void CPlaquetDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape never close the main window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

}  // namespace plaquet
