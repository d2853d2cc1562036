// Projector piece library: painting on black, hover, foot-zone clicks, the
// scroll bars and the wheel, the middle-button move, and its rectangle kept
// in the settings for the next start.
#include "projection/ui/CPrjGraphicLibDlg.h"

#include "model/Project.h"
#include "platform/qt/NarrowText.h"
#include "settings/SettingsKeys.h"
#include "workspace/core/FootStatus.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/core/LibraryColours.h"
#include "workspace/core/LibraryLabel.h"
#include "workspace/ui/LibraryScrollBars.h"
#include "workspace/ui/PieceDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace plaquet {

// A frameless tool panel that paints the project's drawings as rows of piece cells on black,
// skipping pieces flagged hidden. refresh rebuilds mVisible, which maps visible columns to piece
// indices, and mLayout, which maps them to pixels; it must run after piece counts or hidden flags
// change. Painting, hover and clicks all go through these two. A left click selects a piece and
// steps its foot mode, and a middle drag moves the window. The destructor writes the window
// rectangle into the settings.
CPrjGraphicLibDlg::CPrjGraphicLibDlg(const AppState& state, QWidget* parent)
    : QAbstractScrollArea(parent), mState(state) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setObjectName("132");
    mBars = new LibraryScrollBars(*this, mLayout, LibraryLayout::kHorizontalSteps,
                                  LibraryLayout::kVerticalSteps);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    mLayout.horizontal = {1200, 600, 0};
    mLayout.vertical = {100, 100, 0};
    mBars->sync();
}

CPrjGraphicLibDlg::~CPrjGraphicLibDlg() {
    // Without storeRectIn nothing is stored; with settings but an empty path, the values change in
    // memory only.
    if (!mStore)
        return;
    const QRect r = geometry();
    mStore->g_win_left = r.left();
    mStore->g_win_top = r.top();
    // Right and bottom are stored as left+width and top+height; for example, left 100 and width
    // 300 give 400.
    mStore->g_win_right = r.left() + r.width();
    mStore->g_win_bottom = r.top() + r.height();
    if (!mStorePath.empty())
        saveSettingsKeys(
            *mStore, mStorePath,
            {"g_win_startx", "g_win_left", "g_win_top", "g_win_right", "g_win_bottom"});
}

void CPrjGraphicLibDlg::storeRectIn(Settings* settings, std::string path) {
    mStore = settings;
    mStorePath = std::move(path);
}

void CPrjGraphicLibDlg::attach(Project* project, LayoutWorkspace* workspace) {
    mProject = project;
    mWorkspace = workspace;
    refresh();
}

void CPrjGraphicLibDlg::refresh() {
    // Builds one row of hidden flags per drawing, one flag per piece count; with no project the
    // map is empty.
    std::vector<std::vector<bool>> hidden;
    if (mProject)
        for (const DrawingRecord& d : mProject->drawings) {
            std::vector<bool> row;
            for (const PieceCount& c : d.counts)
                row.push_back(c.hidden() != 0);
            hidden.push_back(std::move(row));
        }
    mVisible.rebuild(hidden);
    mLayout.setContent(mVisible.drawings(), mVisible.maxColumns());
    mBars->sync();
    viewport()->update();
}

void CPrjGraphicLibDlg::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    mBars->resized();
}

void CPrjGraphicLibDlg::scrollContentsBy(int, int) {
    if (mBars->follow())
        viewport()->update();
}

void CPrjGraphicLibDlg::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // The viewport is marked opaque, so this fill must cover every pixel, even when no project is
    // attached.
    painter.fillRect(viewport()->rect(), Qt::black);
    if (!mProject)
        return;
    const int clientWidth = viewport()->width();
    QFont font(QStringLiteral("Microsoft Sans Serif"), 10);
    painter.setFont(font);
    const QFontMetrics fm(font);
    const TextWidth measure = [&fm](const std::u32string& s) {
        return fm.horizontalAdvance(QString::fromStdU32String(s));
    };
    const Selection& current = mProject->selection;
    // The loop is bounded by both the visible drawing count and the project's drawings, in case
    // refresh has not run since they changed.
    for (int d = 0; d < mVisible.drawings() && size_t(d) < mProject->drawings.size(); ++d) {
        const DrawingRecord& drawing = mProject->drawings[d];
        for (int col = 0; col < mVisible.visibleCounts()[d]; ++col) {
            const int p = mVisible.pieceAt(d, col);
            const CellRect r = mLayout.cellRect(d, col);
            // Cells wholly outside the viewport horizontally are skipped; vertical position is not
            // checked.
            if (r.right < 0 || r.left > clientWidth)
                continue;
            const QRect cell(r.left, r.top, r.width(), LibraryLayout::kCellSize);
            const PieceCount& c = drawing.counts[p];
            // Fill priority: marked beats hover, and hover beats done or white. Hover shows only
            // while the completed left count is below the planned one.
            QColor fill = pieceDone(footCountsOf(c)) ? colorFromRgb(libraryColours::kDoneFill)
                                                     : QColor(Qt::white);
            if (mHover.row == d && mHover.column == col && c.leftCompleted() < c.leftPlanned())
                fill = colorFromRgb(libraryColours::kHoverFill);
            if (current.drawing == d && current.piece == p)
                fill = colorFromRgb(libraryColours::kMarkedFill);
            painter.fillRect(cell, fill);

            const MergedCopy* merged = drawing.mergedCopyOf(size_t(p));
            // A merged copy, if there is one, is drawn instead of the working piece; an index past
            // the working pieces draws no thumbnail.
            const PieceNode* piece = merged ? &merged->copy
                                            : (size_t(p) < drawing.workingPieces.size() ? &drawing.workingPieces[p]
                                                                                        : nullptr);
            if (piece)
                drawThumbnail(painter, *piece, cell);

            // Modes 1 and 2 draw a dot in each bottom corner: the left dot takes the current-foot
            // colour in mode 1, the right dot in mode 2.
            if (c.footMode() == 1 || c.footMode() == 2) {
                const int z = LibraryLayout::kFootZone;
                painter.setPen(Qt::NoPen);
                painter.setBrush(colorFromRgb(c.footMode() == 1 ? libraryColours::kCurrentFoot
                                                                : libraryColours::kOtherFoot));
                painter.drawEllipse(QRect(r.left, r.bottom - z, z, z));
                painter.setBrush(colorFromRgb(c.footMode() == 2 ? libraryColours::kCurrentFoot
                                                                : libraryColours::kOtherFoot));
                painter.drawEllipse(QRect(r.right - z, r.bottom - z, z, z));
                painter.setBrush(Qt::NoBrush);
            }
            // The label is shortened with the same font metrics used to draw it, so that it fits
            // the cell width.
            const std::u32string label = shortenLabel(
                libraryLabel(fromNarrow(c.name()).toStdU32String(), fromNarrow(c.sizeText()).toStdU32String()),
                LibraryLayout::kCellSize, measure);
            painter.setPen(Qt::white);
            // The name sits just below the cell in white; the counts go in black inside the cell's
            // bottom edge.
            painter.drawText(QRect(r.left, r.bottom, r.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                             QString::fromStdU32String(label));
            painter.setPen(Qt::black);
            painter.drawText(QRect(r.left, r.bottom - fm.height(), r.width(), fm.height()),
                             Qt::AlignHCenter | Qt::AlignBottom, countsText(c, QStringLiteral("   ")));
        }
    }
}

void CPrjGraphicLibDlg::followCursor(QPoint globalCursor) {
    // The window moves by the cursor's offset from the press. For example, a press at (500,300)
    // with the window at (100,100), then the cursor at (520,310), moves it to (120,110).
    move(mMoveRect.topLeft() + (globalCursor - mMoveCursor));
}

void CPrjGraphicLibDlg::mouseMoveEvent(QMouseEvent* event) {
    // Hover tracking pauses while the window is being dragged.
    if (mMoving) {
        followCursor(event->globalPosition().toPoint());
        return;
    }
    const QPoint at = event->position().toPoint();
    const CellHit hit = mLayout.cellAt(at.x(), at.y(), mVisible.visibleCounts());
    // Repaints only when the hovered cell changes, not on every move.
    if (hit != mHover) {
        mHover = hit;
        viewport()->update();
    }
}

void CPrjGraphicLibDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        // Screen positions: the panel moves under the cursor while it is held.
        mMoveCursor = event->globalPosition().toPoint();
        mMoveRect = geometry();
        mMoving = true;
    } else if (event->button() == Qt::LeftButton) {
        // The press point is kept so the release can tell a click from a drag.
        mPressPoint = event->position().toPoint();
    }
}

void CPrjGraphicLibDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && mMoving) {
        followCursor(event->globalPosition().toPoint());
        mMoving = false;
    } else if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        // A click counts only if the release is at the exact pixel of the press; any movement
        // cancels it.
        if (at == mPressPoint)
            leftClick(at);
        mPressPoint = {-1, -1};
    }
}

void CPrjGraphicLibDlg::leftClick(QPoint at) {
    if (!mProject)
        return;
    const CellHit cell = mLayout.cellAt(at.x(), at.y(), mVisible.visibleCounts());
    // A click on empty space drops the current piece and clears the selection. It repaints only if
    // something was selected, and reports an empty label.
    if (cell.none()) {
        const bool had = !mProject->selection.none();
        if (mWorkspace)
            mWorkspace->dropCurrentPiece();
        mProject->selection.clear();
        if (had)
            viewport()->update();
        if (currentPieceChanged)
            currentPieceChanged(QString());
        return;
    }
    const int piece = mVisible.pieceAt(cell.row, cell.column);
    PieceCount& c = mProject->drawings[cell.row].counts[piece];
    // The new foot mode depends on the old mode, the foot status from the counts and which zone of
    // the cell was hit.
    const FootZone zone = LibraryLayout::footZoneAt(mLayout.cellRect(cell.row, cell.column), at.x(), at.y());
    c.setFootMode(footAfterCellClick(c.footMode(), footStatus(footCountsOf(c)), zone));
    // The engine builds the hover copies, mirrored for the right foot.
    if (mWorkspace)
        mWorkspace->takePiece(cell.row, piece);
    // The selection is set after the workspace takes the piece; the paint and the callback below
    // both rely on it.
    mProject->selection = {cell.row, piece};
    viewport()->update();
    if (currentPieceChanged)
        currentPieceChanged(QString::fromStdU32String(
            pieceLabel(fromNarrow(c.name()).toStdU32String(), fromNarrow(c.sizeText()).toStdU32String())));
}

void CPrjGraphicLibDlg::wheelEvent(QWheelEvent* event) {
    const QPoint at = event->position().toPoint();
    // Scroll bars and the view are updated only when wheelByPage reports a change. The event is
    // accepted in every case, so the wheel never reaches the parent.
    if (mLayout.wheelByPage(at.x(), at.y(), event->angleDelta().y())) {
        mBars->sync();
        viewport()->update();
    }
    event->accept();
}

} // namespace plaquet
