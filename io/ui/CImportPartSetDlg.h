// The import piece settings dialog: sort order and minimum-area filter.
#pragma once

#include "io/core/ImportPartOptions.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace plaquet {

class LanguageTable;

class CImportPartSetDlg : public QDialog {
    Q_OBJECT
public:
    /// OK writes the choices to `settings` and the file `path`.
    CImportPartSetDlg(Settings& settings, std::string path, const LanguageTable& texts,
                      QWidget* parent = nullptr);

    void accept() override;

private:
    Settings& mSettings;
    std::string mPath;
    QRadioButton* mSort[4]; // none, block name, size, area
    QRadioButton* mNoFilter;
    QRadioButton* mFilter;
    QLineEdit* mMinArea;
};

} // namespace plaquet
