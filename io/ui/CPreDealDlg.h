// The other pre-processing dialog: outer contour and hole recognition, and
// the seven colours that tell the pieces' parts apart.
#pragma once

#include "io/core/PreDealValues.h"

#include <QDialog>
#include <array>

class QCheckBox;

namespace plaquet {

class ColourSwatch;
class LanguageTable;

class CPreDealDlg : public QDialog {
    Q_OBJECT
public:
    /// OK stores the values into `settings` (written to the file at exit).
    CPreDealDlg(Settings& settings, const LanguageTable& texts, QWidget* parent = nullptr);

    void accept() override;

private:
    Settings& mSettings;
    QCheckBox* mHole;
    QCheckBox* mInout;
    std::array<ColourSwatch*, 7> mSwatches{};
};

} // namespace plaquet
