// The export-and-cut panel that the projector window shows near its bottom
// edge, so the operator can start cutting while standing at the material.
#pragma once

#include "io/core/ExportGuard.h"

#include <QWidget>
#include <functional>

class QPushButton;

namespace plaquet {

class LanguageTable;

class CTransFormDlg : public QWidget {
    Q_OBJECT
public:
    explicit CTransFormDlg(const LanguageTable& texts, QWidget* parent = nullptr);

    /// Whether pieces are placed; no export is asked for without them.
    std::function<bool()> hasPlacedPieces;
    /// The yes/no question (caption 100038, text 100051, default No); a
    /// message box unless replaced (tests).
    std::function<bool()> confirm;
    /// The time source of the five-second pause (tests replace it).
    std::function<ExportGuard::Clock::time_point()> now = [] { return ExportGuard::Clock::now(); };

    QPushButton* button() const { return mButton; }

signals:
    /// The operator confirmed: the main window exports and cuts (message
    /// 1039 with a non-zero wParam).
    void exportAndCutRequested();

private:
    void onPressed();
    bool askQuestion();

    const LanguageTable& mTexts;
    QPushButton* mButton;
    ExportGuard mGuard;
};

} // namespace plaquet
