// The preview of the display selection dialog: the listed pieces in pages of
// 8 x 3 cells, visible ones tinted, with counts and labels. A click toggles a
// piece, the wheel turns the page, a right click asks for the quantity editor.
// The cells shrink with the window so that a whole page is always in view.
#pragma once

#include <QWidget>

namespace plaquet {

class DisplaySelection;
class LanguageTable;

class CSelPartShowViewDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCell = 175;   ///< cell side when the window has room
    static constexpr int kMinCell = 40; ///< below this a thumbnail says nothing
    static constexpr int kGapX = 10;
    static constexpr int kGapY = 20;

    CSelPartShowViewDlg(DisplaySelection& selection, const LanguageTable& texts,
                        QWidget* parent = nullptr);

    /// Side of a cell: 175 pixels, or less so that the 8 x 3 cells of a
    /// page fit the preview's size.
    int cellSize() const;
    /// Cell rectangle of position `slot` (0..23) of the page.
    QRect cellRect(int slot) const;
    /// Listed index under `at` on the current page, -1 for none.
    int listedAt(QPoint at) const;

signals:
    /// A piece's hidden flag was toggled by a click.
    void toggled();
    /// Right click on the cell of listed piece `listedIndex`.
    void quantityEditRequested(int listedIndex, QRect cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int captionHeight() const;

    DisplaySelection& mSelection;
    const LanguageTable& mTexts;
};

} // namespace plaquet
