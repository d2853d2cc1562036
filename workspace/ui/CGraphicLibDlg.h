// The piece library panel: one row of cells per drawing with thumbnails,
// labels, counts and foot markers. Picks the current piece, switches its
// foot, keeps the multi-selection and offers the piece commands.
#pragma once

#include "settings/MessageTexts.h"
#include "workspace/core/DoubleClickRule.h"
#include "workspace/core/LibraryLayout.h"
#include "workspace/core/VisibilityTable.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>

#include <functional>
#include <utility>
#include <vector>

class QMenu;

namespace plaquet {

struct Project;
class CITSViewDlg;
class LanguageTable;
class LibraryScrollBars;

class CGraphicLibDlg : public QAbstractScrollArea {
    Q_OBJECT
public:
    /// Context menu commands.
    enum Command {
        kEditShape = 32780,
        kProperties = 32782,
        kDisplaySettings = 32784,
        kDeletePiece = 32786,
        kDeleteDrawing = 32788,
        kMergeLines = 32790,
    };
    static constexpr int kMessageRefused = textid::kPiecePlacedNoDelete;
    static constexpr int kMessageMerged = textid::kLinesMerged;

    /// `texts` gives the menu captions (kept by reference).
    explicit CGraphicLibDlg(const LanguageTable& texts, QWidget* parent = nullptr);

    void setProject(Project* project);
    /// The canvas that shows the current piece (not owned).
    void setCanvas(CITSViewDlg* canvas) { mCanvas = canvas; }

    /// Rebuilds the visibility table and the scroll ranges and repaints.
    void refresh();
    /// Scrolls the row of `drawing` into view (a drawing just imported).
    void showDrawing(int drawing);
    /// Ctrl+A: every visible piece of the current drawing.
    void selectAll();
    /// Forgets the hovered cell (the pointer left for the main window's own area).
    void clearHover();

    using Pair = std::pair<int, int>; ///< (drawing, piece)
    const std::vector<Pair>& multiSelection() const { return mMulti; }
    const LibraryLayout& layout() const { return mLayout; }
    const VisibilityTable& visibility() const { return mVisible; }
    CellHit hoveredCell() const { return mHover; }
    QMenu* contextMenu() const { return mMenu; }
    /// Runs a context menu command on the current piece.
    void runCommand(int id);
    /// After the display selection dialog accepted its choice: the visibility
    /// is rebuilt; after the display settings command (not `quantityMode`)
    /// nothing is current any more, after the quantity dialog only a piece
    /// that is now hidden stops being current.
    void afterDisplaySelection(bool quantityMode);
    /// The clock of the double-click rule, in ms (tests replace it).
    void setClock(std::function<int64_t()> clock) { mClock = std::move(clock); }

signals:
    /// The current piece changed (or is none now).
    void currentPieceChanged();
    /// Pieces or counts were changed (the project is modified).
    void modified();
    /// The properties panel shows the current piece or the multi-selection
    /// afresh (Ctrl+A, the properties command).
    void propertiesRefreshRequested();
    /// Double click on the current piece: the quantity dialog's turn.
    void quantityDialogRequested();
    /// The display settings command: the display selection dialog's turn.
    void displaySettingsRequested();
    /// The edit-shape command: the piece graphic editor's turn (the program
    /// opens it; the library lies below the size-mark widgets).
    void editShapeRequested();
    /// A message box by language text id.
    void messageRequested(int textId);
    /// The panel was rebuilt (an import, a project opened, pieces shown or
    /// hidden): the projector's library follows.
    void refreshed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// The second press of a quick double click is a press like any other;
    /// the library applies its own 800 ms rule.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void normalizeSelection();
    void leftClick(QPoint at, bool ctrl);
    void rightClick(QPoint at);
    /// Makes the piece of `cell` current and sets its foot by the click zone.
    void takeCell(CellHit cell, QPoint at);
    void noCurrentPiece();
    void afterDeletion();
    QString labelOf(int drawing, int piece) const;
    bool isCurrent(int drawing, int piece) const;

    const LanguageTable& mTexts;
    Project* mProject = nullptr;
    CITSViewDlg* mCanvas = nullptr;
    LibraryLayout mLayout;
    VisibilityTable mVisible;
    CellHit mHover;
    QPoint mPressPoint{-1, -1};
    DoubleClickRule mDoubleClick;
    std::vector<Pair> mMulti;
    QMenu* mMenu = nullptr;
    bool mMenuTextsSet = false;
    LibraryScrollBars* mBars = nullptr; // owned by the panel
    QElapsedTimer mElapsed;
    std::function<int64_t()> mClock;
};

} // namespace plaquet
