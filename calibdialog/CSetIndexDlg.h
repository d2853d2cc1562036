// The small dialog that numbers a new cross mark: the numbers 1 to 9, the
// first free one after the highest offered, a number in use refused.
#pragma once

#include "calibdialog/CViewDlg.h"

#include <QDialog>

class QComboBox;

class CSetIndexDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetIndexDlg(const std::vector<CViewDlg::Mark>& marks, QWidget* parent = nullptr);
    /// The chosen number (valid after OK).
    int number() const { return mNumber; }
    QComboBox* list() const { return mList; }

    void accept() override;

private:
    std::vector<CViewDlg::Mark> mMarks;
    QComboBox* mList;
    int mNumber = 0;
};
