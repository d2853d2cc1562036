// The DXF import settings dialog: which texts name the pieces, the separator
// that splits them, which parts are used, and the optional vector text.
#pragma once

#include "io/core/ImportNamingChoice.h"

#include "settings/Settings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace plaquet {

class LanguageTable;

class CImportSetDlg : public QDialog {
    Q_OBJECT
public:
    /// Samples in UTF-8; the starting choices come from `settings`. OK stores
    /// the choices into `settings` and writes the DXF naming keys to `path`.
    CImportSetDlg(const std::string& sampleText, const std::string& sampleBlock, Settings& settings,
                  std::string path, const LanguageTable& texts, QWidget* parent = nullptr);

    void accept() override;

private:
    void fillList();

    Settings& mSettings;
    const LanguageTable& mTexts;
    std::string mPath;
    ImportNamingChoice mChoice;
    QCheckBox* mUseText;
    QCheckBox* mUseBlock;
    QLineEdit* mSeparator;
    QListWidget* mParts;
    QCheckBox* mDatName;
    QPushButton* mColour;
};

} // namespace plaquet
