// The piece display selection dialog: which pieces of a drawing the library
// shows and offers for placing, chosen by family in a check list or piece by
// piece in the preview; in quantity mode also their counts.
#pragma once

#include "workspace/core/DisplaySelection.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;

namespace plaquet {

class CModifyOneCntDlg;
class LanguageTable;
class CSelPartShowViewDlg;

class CSelPartShowDlg : public QDialog {
    Q_OBJECT
public:
    using Mode = DisplaySelection::Mode;

    /// `texts` gives the captions of this dialog and the ones it opens.
    CSelPartShowDlg(DrawingRecord& drawing, const LanguageTable& texts, Mode mode,
                    size_t currentPiece = 0, QWidget* parent = nullptr);

    /// Runs the batch quantity dialog (tests answer it instead).
    static std::function<int(QDialog&)> runDialog;

    DisplaySelection& selection() { return mSelection; }
    CSelPartShowViewDlg* preview() const { return mPreview; }
    QListWidget* families() const { return mList; }
    /// The line under the list that says how pieces are hidden.
    QLabel* hint() const { return mHint; }
    CModifyOneCntDlg* quantityEditor() const { return mOne; }
    /// In size-mark mode, after OK: the pieces to mark.
    const std::vector<size_t>& targets() const { return mTargets; }

    /// "确定": closes only when a piece is listed and visible.
    void accept() override;
    /// "取消" (and closing the window): the saved records come back.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncChecks();
    /// Checks, editor and preview after a change of the selection.
    void redraw();
    void batchQuantities();

    const LanguageTable& mTexts;
    DisplaySelection mSelection;
    CSelPartShowViewDlg* mPreview;
    QListWidget* mList;
    QLabel* mHint;
    CModifyOneCntDlg* mOne;
    std::vector<size_t> mTargets;
    bool mKeySelecting = false; ///< a key press in the list is being handled
};

} // namespace plaquet
