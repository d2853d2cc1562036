// The layout summary window: placed pieces per name and size, by foot.
#pragma once

#include "io/core/LayoutSummary.h"

#include <QDialog>

class QDialogButtonBox;
class QTableWidget;

namespace plaquet {

class CSumInfoDlg : public QDialog {
    Q_OBJECT
public:
    /// Counts the placements of `project` once, now.
    explicit CSumInfoDlg(const Project& project, QWidget* parent = nullptr);

    const std::vector<SummaryEntry>& entries() const { return mEntries; }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();

    std::vector<SummaryEntry> mEntries;
    QTableWidget* mList;
    QDialogButtonBox* mButtons;
};

} // namespace plaquet
