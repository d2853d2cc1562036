// One fill entry: whether it fills, its size text and its colour (a swatch
// that opens the colour dialog). In edit mode the size text is read-only.
#pragma once

#include "projection/core/FillColors.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace plaquet {

class ColourSwatch;
class LanguageTable;

class CPrjColorSetDlg : public QDialog {
    Q_OBJECT
public:
    /// `sizes` is the size table a new key must not repeat (add mode).
    CPrjColorSetDlg(const std::vector<FillEntry>& sizes, const LanguageTable& texts, QWidget* parent = nullptr);

    /// Fields of an existing entry (edit mode) or empty fields (add mode).
    void setEntry(const FillEntry& entry, bool editMode);
    FillEntry entry() const { return mEntry; }

    /// A message box (caption, text); replaced by tests.
    static std::function<void(QWidget*, const QString&)> showMessage;

    /// OK: the trimmed key must not be empty (the dialog stays open) and, in
    /// add mode, not in the size table yet (message 100044).
    void tryAccept();

private:
    const std::vector<FillEntry>& mSizes;
    const LanguageTable& mTexts;
    bool mEdit = false;
    FillEntry mEntry;
    QCheckBox* mEnabled;
    QLineEdit* mKey;
    ColourSwatch* mSwatch;
};

} // namespace plaquet
