// The import file dialog: an open-file dialog with the import options below
// its file list.
#pragma once

#include "settings/Settings.h"

#include <QFileDialog>
#include <optional>

class QCheckBox;
class QPushButton;

namespace plaquet {

class LanguageTable;

class CFileDlgEx : public QFileDialog {
    Q_OBJECT
public:
    /// The option boxes start from `settings` and are taken back into it when
    /// the dialog closes, confirmed or not. `path` is the settings file that
    /// the import piece settings write to.
    /// `texts` captions the options and the dialogs they open.
    CFileDlgEx(Settings& settings, std::string path, const LanguageTable& texts,
               QWidget* parent = nullptr);

    /// Runs the dialog, opened in `startFolder` when given; the chosen file's
    /// path, or nothing when cancelled.
    static std::optional<QString> chooseImportFile(Settings& settings, const std::string& path,
                                                   const LanguageTable& texts, QWidget* parent,
                                                   const QString& startFolder = {});

    /// Runs a modal child dialog; replaced by tests.
    static std::function<int(QDialog&)> runChild;

    void done(int result) override;

private:
    void openPreDeal();

    Settings& mSettings;
    const LanguageTable& mTexts;
    std::string mPath;
    QCheckBox* mCombine;
    QCheckBox* mGroup;
    QCheckBox* mDxfText;
    QCheckBox* mPreDeal;
    QPushButton* mPreDealButton;
};

} // namespace plaquet
