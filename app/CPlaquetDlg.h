// The main window of the program.
#pragma once

#include <QDialog>

namespace plaquet {

class CPlaquetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPlaquetDlg(QWidget* parent = nullptr);

    /// The caption: the program title, or the title, " - " and `suffix`.
    void SetTitleSuffix(const QString& suffix);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace plaquet
