// The projector's piece library: the pieces as thumbnails on black, shown
// over the top edge of the projection so that the operator at the table can
// take the next piece. Cell layout, labels, counts, visibility, scroll bars
// and foot-zone clicks are the piece library's own rules (workspace/core).
#pragma once

#include "workspace/core/LibraryLayout.h"
#include "workspace/core/VisibilityTable.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <string>

namespace plaquet {

struct AppState;
struct Project;
struct Settings;
class LayoutWorkspace;
class LibraryScrollBars;

class CPrjGraphicLibDlg : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPrjGraphicLibDlg(const AppState& state, QWidget* parent = nullptr);
    /// Leaves the panel's rectangle in the settings given to `storeRectIn`.
    ~CPrjGraphicLibDlg() override;

    void attach(Project* project, LayoutWorkspace* workspace);
    /// Rebuilds the visibility table and the scroll ranges and repaints
    /// (the piece library panel refreshed).
    void refresh();
    /// Where the panel's rectangle goes when it is destroyed: g_win_left,
    /// g_win_top, g_win_right and g_win_bottom of `settings`, and with a
    /// `path` those keys and g_win_startx written to that settings file.
    void storeRectIn(Settings* settings, std::string path);

    /// A piece became current (label for the canvas's overlay message) or
    /// none is current any more (empty label).
    std::function<void(const QString& label)> currentPieceChanged;

    const LibraryLayout& layout() const { return mLayout; }
    const VisibilityTable& visibility() const { return mVisible; }
    CellHit hoveredCell() const { return mHover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void leftClick(QPoint at);
    void followCursor(QPoint globalCursor);

    const AppState& mState;
    Project* mProject = nullptr;
    LayoutWorkspace* mWorkspace = nullptr;
    LibraryLayout mLayout;
    LibraryScrollBars* mBars = nullptr; // owned by the panel
    VisibilityTable mVisible;
    CellHit mHover;
    QPoint mPressPoint{-1, -1};
    bool mMoving = false;
    QPoint mMoveCursor;
    QRect mMoveRect;
    Settings* mStore = nullptr;
    std::string mStorePath;
};

} // namespace plaquet
