// The small modeless window shown, centred over the main window, while a
// file is read.
#pragma once

#include <QDialog>

namespace plaquet {

class CLoadingDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTextId = 1083;
    explicit CLoadingDlg(QWidget* parent);
    /// Shows the window centred over its parent and lets it paint.
    void showCentred();

public slots:
    /// Escape never closes it: it goes when the reading is done.
    void reject() override {}
};

} // namespace plaquet
