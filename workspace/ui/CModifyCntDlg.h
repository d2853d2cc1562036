// The batch quantity dialog: planned and completed counts for all visible
// pieces of a drawing.
#pragma once

#include "workspace/core/QuantityEdit.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace plaquet {

class LanguageTable;

class CModifyCntDlg : public QDialog {
    Q_OBJECT
public:
    /// `selectedCount` is shown; without `leftRight` the right foot rows are hidden.
    CModifyCntDlg(int selectedCount, bool leftRight, const LanguageTable& texts,
                  QWidget* parent = nullptr);

    /// Valid after OK.
    const BatchQuantities& quantities() const { return mResult; }

    void accept() override;

private:
    QLineEdit* mLeftPlanned;
    QLineEdit* mLeftCompleted;
    QLineEdit* mRightPlanned;
    QLineEdit* mRightCompleted;
    QCheckBox* mOnlyPlanned;
    QString mKeptCompleted[2];
    BatchQuantities mResult;
};

} // namespace plaquet
