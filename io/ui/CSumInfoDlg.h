// The layout summary window: placed pieces per name and size, by foot.
#pragma once

#include "io/core/LayoutSummary.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTableWidget;

namespace plaquet {

class LanguageTable;

class CSumInfoDlg : public QDialog {
    Q_OBJECT
public:
    /// Counts the placements of `project` once, now.
    CSumInfoDlg(const Project& project, const LanguageTable& texts, QWidget* parent = nullptr);

    const std::vector<SummaryEntry>& entries() const { return mEntries; }
    /// A line under the list with the layout's material use; empty hides it.
    void setMaterialUse(const QString& line);
    QString materialUse() const;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();

    std::vector<SummaryEntry> mEntries;
    QTableWidget* mList;
    QDialogButtonBox* mButtons;
    QLabel* mMaterialUse = nullptr;
};

} // namespace plaquet
