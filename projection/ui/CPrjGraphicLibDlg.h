// The projector's piece library: the pieces as thumbnails on black, shown
// over the top edge of the projection so that the operator at the table can
// take the next piece. Cell layout, labels, counts, visibility and foot-zone
// clicks are the piece library's own rules (workspace/core).
#pragma once

#include "workspace/core/LibraryLayout.h"
#include "workspace/core/VisibilityTable.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

namespace plaquet {

struct AppState;
struct Project;
class LayoutWorkspace;

class CPrjGraphicLibDlg : public QWidget {
    Q_OBJECT
public:
    explicit CPrjGraphicLibDlg(const AppState& state, QWidget* parent = nullptr);

    void attach(Project* project, LayoutWorkspace* workspace);
    /// Rebuilds the visibility table and the scroll ranges and repaints
    /// (the piece library panel refreshed).
    void refresh();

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

private:
    void leftClick(QPoint at);

    const AppState& mState;
    Project* mProject = nullptr;
    LayoutWorkspace* mWorkspace = nullptr;
    LibraryLayout mLayout;
    VisibilityTable mVisible;
    CellHit mHover;
    QPoint mPressPoint{-1, -1};
    bool mMoving = false;
    QPoint mMoveCursor;
    QRect mMoveRect;
};

} // namespace plaquet
