// The single piece quantity editor: a small child window placed over a
// piece's cell in the display selection preview.
#pragma once

#include "model/PieceCount.h"

#include <QFrame>

class QLineEdit;
class QLabel;

namespace plaquet {

class LanguageTable;

class CModifyOneCntDlg : public QFrame {
    Q_OBJECT
public:
    /// `texts` gives the captions (kept by reference).
    explicit CModifyOneCntDlg(const LanguageTable& texts, QWidget* parent = nullptr);

    /// Shows the counts of `count` (kept until OK) at list position
    /// `position`; without `leftRight` only the left foot rows are shown.
    void Edit(PieceCount* count, int position, bool leftRight);
    /// Top edges aligned with `cell` (parent coordinates), centred on it.
    void PlaceOver(const QRect& cell);

signals:
    /// OK wrote the counts of the piece at `position`; the preview redraws.
    void applied(int position);

private:
    void ok();
    QString text(int id) const;

    const LanguageTable& mTexts;

    PieceCount* mCount = nullptr;
    int mPosition = -1;
    bool mLeftRight = true;
    QLineEdit* mEdits[4];
    QLabel* mLabels[4];
};

} // namespace plaquet
