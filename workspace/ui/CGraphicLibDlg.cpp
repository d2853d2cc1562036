// Library panel painting and input. Geometry, labels, foot rules and
// deletions are the headless workspace code; this file converts and draws.
#include "workspace/ui/CGraphicLibDlg.h"

#include "settings/LanguageTable.h"
#include "model/Project.h"
#include "platform/qt/NarrowText.h"
#include "workspace/core/FootStatus.h"
#include "workspace/core/LibraryColours.h"
#include "workspace/core/LibraryEdits.h"
#include "workspace/core/LibraryLabel.h"
#include "workspace/ui/CITSViewDlg.h"
#include "workspace/ui/LibraryScrollBars.h"
#include "workspace/ui/PieceDrawing.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace plaquet {

namespace {

// Grey painted behind the cells; any area without a cell shows it.
const QColor kPanelBack(192, 192, 192);

QFont labelFont() {
    return QFont(QStringLiteral("Microsoft Sans Serif"), 10);
}

} // namespace

CGraphicLibDlg::CGraphicLibDlg(const LanguageTable& texts, QWidget* parent)
    : QAbstractScrollArea(parent), mTexts(texts) {
    // An arrow click moves one cell across or one row down: a few pixels per
    // click would take dozens of clicks to reach the next piece. A vertical
    // page step moves 5 pixels, although the thumb shows a whole page.
    mBars = new LibraryScrollBars(
        *this, mLayout, {LibraryLayout::kCellSize + LibraryLayout::kGapX, 0},
        {LibraryLayout::kCellSize + LibraryLayout::kGapY, LibraryLayout::kVerticalSteps.page});
    // Both bars stay shown, so the viewport size does not change as the content grows or shrinks.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tracking delivers moves with no button held, which is what updates the hovered cell.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport before drawing, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);

    mMenu = new QMenu(this);
    // Each action carries its command id in data(); on the first right click rightClick replaces
    // these fallback captions with the language texts of those ids.
    const std::pair<int, const char*> items[] = {
        {kEditShape, "编辑裁片图形"},       {kProperties, "修改裁片属性"},
        {kDisplaySettings, "裁片显示设置"}, {kDeletePiece, "删除选中裁片"},
        {kDeleteDrawing, "删除整组裁片"},   {kMergeLines, "整组裁片合并相连线"}};
    for (auto [id, text] : items) {
        QAction* a = mMenu->addAction(QString::fromUtf8(text));
        a->setData(id);
        // (an init-capture: clang before 16 cannot capture a structured binding)
        connect(a, &QAction::triggered, this, [this, id = id] { runCommand(id); });
    }
    mElapsed.start();
    // The default clock gives milliseconds since construction, read from a monotonic timer.
    mClock = [this] { return mElapsed.elapsed(); };
}

void CGraphicLibDlg::setProject(Project* project) {
    mProject = project;
    refresh();
}

void CGraphicLibDlg::refresh() {
    // One row per drawing and one flag per piece count; with no project the table ends up empty
    // and the panel shows no rows.
    std::vector<std::vector<bool>> hidden;
    if (mProject)
        for (const DrawingRecord& d : mProject->drawings) {
            std::vector<bool> row;
            for (const PieceCount& c : d.counts)
                row.push_back(c.hidden() != 0);
            hidden.push_back(std::move(row));
        }
    mVisible.rebuild(hidden);
    // The content is sized as drawings times the widest row, so shorter rows leave grey space on
    // their right.
    mLayout.setContent(mVisible.drawings(), mVisible.maxColumns());
    // Synced after the layout has its new content size, then repainted, and only then are
    // listeners told.
    mBars->sync();
    viewport()->update();
    emit refreshed();
}

void CGraphicLibDlg::showDrawing(int drawing) {
    // When scrollRowIntoView returns false, the bars are not synced and nothing is repainted.
    if (!mLayout.scrollRowIntoView(drawing))
        return;
    mBars->sync();
    viewport()->update();
}

// Qt's pixel shift is not used: the viewport is repainted as a whole, and only when
// mBars->follow() returns true.
void CGraphicLibDlg::scrollContentsBy(int, int) {
    if (mBars->follow())
        viewport()->update();
}

void CGraphicLibDlg::resizeEvent(QResizeEvent* event) {
    // The base class runs first, so the viewport has its new size before mBars->resized().
    QAbstractScrollArea::resizeEvent(event);
    mBars->resized();
}

bool CGraphicLibDlg::isCurrent(int drawing, int piece) const {
    return mProject && mProject->selection.drawing == drawing && mProject->selection.piece == piece;
}

QString CGraphicLibDlg::labelOf(int drawing, int piece) const {
    const PieceCount& c = mProject->drawings[drawing].counts[piece];
    // Name and size text are narrow strings; they are converted to UTF-32 for libraryLabel and
    // back to a QString.
    return QString::fromStdU32String(libraryLabel(fromNarrow(c.name()).toStdU32String(),
                                                  fromNarrow(c.sizeText()).toStdU32String()));
}

// Keeps a single mark in step with the current piece, which may have been changed outside the
// panel: mMulti {(0,2)} with selection (1,0) becomes {(1,0)}. Two or more marks are left as they
// are, and with no current piece all marks are dropped.
void CGraphicLibDlg::normalizeSelection() {
    if (!mProject || mProject->selection.none()) {
        mMulti.clear();
        return;
    }
    Pair current{mProject->selection.drawing, mProject->selection.piece};
    if (mMulti.size() == 1 && mMulti[0] != current)
        mMulti[0] = current;
}

void CGraphicLibDlg::paintEvent(QPaintEvent*) {
    // Runs first, so the marked fills below match the current piece.
    normalizeSelection();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kPanelBack);
    if (!mProject)
        return;
    const int clientW = viewport()->width();
    QFont font = labelFont();
    painter.setFont(font);
    QFontMetrics fm(font);
    TextWidth measure = [&fm](const std::u32string& s) {
        return fm.horizontalAdvance(QString::fromStdU32String(s));
    };

    for (int d = 0; d < mVisible.drawings(); ++d) {
        const DrawingRecord& drawing = mProject->drawings[d];
        for (int col = 0; col < mVisible.visibleCounts()[d]; ++col) {
            // Loops run over visible columns; pieceAt maps each back to the piece index used for
            // counts and pieces.
            int p = mVisible.pieceAt(d, col);
            CellRect r = mLayout.cellRect(d, col);
            // Only cells wholly left or right of the viewport are skipped; there is no vertical
            // test, so rows out of view are still painted and clipped.
            if (r.right < 0 || r.left > clientW)
                continue;
            QRect cell(r.left, r.top, r.width(), LibraryLayout::kCellSize);
            const PieceCount& c = drawing.counts[p];
            // Later assignments win: a marked cell shows the marked fill over hover, and hover
            // over done or white. Hover tints a cell only while its left completed count is below
            // its planned count.
            QColor fill = pieceDone(footCountsOf(c)) ? colorFromRgb(libraryColours::kDoneFill)
                                                     : QColor(Qt::white);
            if (mHover.row == d && mHover.column == col && c.leftCompleted() < c.leftPlanned())
                fill = colorFromRgb(libraryColours::kHoverFill);
            if (std::find(mMulti.begin(), mMulti.end(), Pair{d, p}) != mMulti.end())
                fill = colorFromRgb(libraryColours::kMarkedFill);
            painter.fillRect(cell, fill);

            // Thumbnail: the merged copy when there is one, scaled into the
            // cell and centred along its shorter side.
            const MergedCopy* merged = drawing.mergedCopyOf(static_cast<size_t>(p));
            const PieceNode& piece = merged ? merged->copy : drawing.pieces[p];
            drawThumbnail(painter, piece, cell);

            // Markers appear only for foot modes 1 and 2: one disc of kFootZone pixels in each
            // bottom corner, with the left disc in the current-foot colour for mode 1 and the
            // right one for mode 2.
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

            painter.setPen(Qt::black);
            QString label = labelOf(d, p);
            // Shortened to fit kCellSize pixels, measured with the same font that draws it.
            label = QString::fromStdU32String(
                shortenLabel(label.toStdU32String(), LibraryLayout::kCellSize, measure));
            // The label sits just below the cell's bottom edge; the counts line below fills the
            // last text line inside the cell.
            painter.drawText(QRect(r.left, r.bottom, r.width(), fm.height()),
                             Qt::AlignHCenter | Qt::AlignTop, label);
            QString counts = countsText(c, QStringLiteral("   "));
            painter.drawText(QRect(r.left, r.bottom - fm.height(), r.width(), fm.height()),
                             Qt::AlignHCenter | Qt::AlignBottom, counts);
        }
    }
}

void CGraphicLibDlg::clearHover() {
    // Repaints only when a cell was hovered.
    if (mHover.none())
        return;
    mHover = {};
    viewport()->update();
}

void CGraphicLibDlg::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    CellHit hit = mLayout.cellAt(at.x(), at.y(), mVisible.visibleCounts());
    // Moves inside the same cell cause no repaint.
    if (hit != mHover) {
        mHover = hit;
        viewport()->update();
    }
}

void CGraphicLibDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        mPressPoint = event->position().toPoint();
}

void CGraphicLibDlg::mouseReleaseEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A click counts only when the release lands on the very pixel of the press, so any drag
        // cancels it; the reset to (-1, -1), outside the viewport, stops a later release from
        // matching a stale press.
        if (at == mPressPoint)
            leftClick(at, event->modifiers() & Qt::ControlModifier);
        mPressPoint = {-1, -1};
    } else if (event->button() == Qt::RightButton) {
        // The right button acts on release; its press is ignored.
        rightClick(at);
    }
}

// The canvas drops its hover piece before the selection is cleared, and listeners hear of the
// change last.
void CGraphicLibDlg::noCurrentPiece() {
    if (mCanvas)
        mCanvas->dropCurrentPiece();
    if (mProject)
        mProject->selection.clear();
    mMulti.clear();
    emit currentPieceChanged();
}

void CGraphicLibDlg::takeCell(CellHit cell, QPoint at) {
    // Assumes a project and a hit cell; the visible column is mapped back to the piece index.
    int piece = mVisible.pieceAt(cell.row, cell.column);
    PieceCount& c = mProject->drawings[cell.row].counts[piece];
    FootZone zone =
        LibraryLayout::footZoneAt(mLayout.cellRect(cell.row, cell.column), at.x(), at.y());
    // The foot mode is chosen from where in the cell the click landed, the old mode and the
    // piece's foot status.
    c.setFootMode(footAfterCellClick(c.footMode(), footStatus(footCountsOf(c)), zone));
    // The engine builds the hover copies, mirrored for the right foot.
    if (mCanvas)
        mCanvas->takePiece(cell.row, piece);
    // Written after the canvas has taken the piece; the canvas reads this selection when it draws
    // the hover label.
    mProject->selection = {cell.row, piece};
}

void CGraphicLibDlg::leftClick(QPoint at, bool ctrl) {
    if (!mProject)
        return;
    // Without Ctrl the marks start over, so a plain click leaves only the clicked piece marked.
    if (!ctrl)
        mMulti.clear();
    CellHit cell = mLayout.cellAt(at.x(), at.y(), mVisible.visibleCounts());
    // A click beside the cells leaves nothing current.
    if (cell.none()) {
        if (!mProject->selection.none())
            mMulti.clear();
        noCurrentPiece();
        viewport()->update();
        return;
    }
    int64_t now = mClock();
    // Ctrl clicks never count as a second click. A second plain click opens the quantity dialog
    // instead of taking the cell again, and the reset makes a third click count as a first one.
    if (!ctrl && mDoubleClick.isSecond(now, at.x(), at.y())) {
        mDoubleClick.reset();
        emit quantityDialogRequested();
        // mMulti is empty here because a plain click cleared it, so the current piece is marked
        // again.
        if (!mProject->selection.none() && mMulti.empty())
            mMulti.push_back({mProject->selection.drawing, mProject->selection.piece});
        viewport()->update();
        return;
    }
    takeCell(cell, at);
    // Records this click as the possible first half of a double click.
    mDoubleClick.accept(now, at.x(), at.y());
    Pair current{mProject->selection.drawing, mProject->selection.piece};
    if (mCanvas)
        mCanvas->setOverlayMessage(QString::fromStdU32String(pieceLabel(
            fromNarrow(mProject->drawings[current.first].counts[current.second].name())
                .toStdU32String(),
            fromNarrow(mProject->drawings[current.first].counts[current.second].sizeText())
                .toStdU32String())));
    // A click toggles a mark, but never removes the last one: with {(0,1),(0,3)}, a Ctrl click on
    // (0,3) leaves {(0,1)}, while (0,3) stays current.
    auto it = std::find(mMulti.begin(), mMulti.end(), current);
    if (it == mMulti.end())
        mMulti.push_back(current);
    else if (mMulti.size() > 1)
        mMulti.erase(it);
    viewport()->update();
    emit currentPieceChanged();
}

void CGraphicLibDlg::rightClick(QPoint at) {
    if (!mProject)
        return;
    // A right click selects exactly one piece, or none when it misses.
    mMulti.clear();
    CellHit cell = mLayout.cellAt(at.x(), at.y(), mVisible.visibleCounts());
    if (cell.none()) {
        noCurrentPiece();
        viewport()->update();
        return;
    }
    takeCell(cell, at);
    mMulti.push_back({mProject->selection.drawing, mProject->selection.piece});
    viewport()->update();
    emit currentPieceChanged();
    // The captions are looked up once, on the first menu shown.
    if (!mMenuTextsSet) {
        for (QAction* a : mMenu->actions())
            a->setText(QString::fromStdString(mTexts.text(a->data().toInt())));
        mMenuTextsSet = true;
    }
    // popup does not block; a chosen item reaches runCommand through its triggered connection.
    mMenu->popup(viewport()->mapToGlobal(at));
}

void CGraphicLibDlg::runCommand(int id) {
    // Every command needs a current piece.
    if (!mProject || mProject->selection.none())
        return;
    // These three commands only emit; other windows do the work.
    if (id == kProperties) {
        emit propertiesRefreshRequested();
        return;
    }
    if (id == kDisplaySettings) {
        emit displaySettingsRequested();
        return;
    }
    if (id == kEditShape) {
        emit editShapeRequested();
        return;
    }
    if (id == kMergeLines) {
        // The merge is followed by taking the piece again, so the canvas hover uses the merged
        // copy.
        mergeDrawingLines(*mProject, mProject->selection.drawing);
        // The current piece is placed as its merged copy from now on.
        if (mCanvas)
            mCanvas->takePiece(mProject->selection.drawing, mProject->selection.piece);
        viewport()->update();
        emit modified();
        emit messageRequested(kMessageMerged);
        return;
    }
    // Any id that is not a deletion returns unchanged; NothingToDelete ends with nothing changed
    // and no message.
    DeleteResult result = DeleteResult::NothingToDelete;
    if (id == kDeletePiece)
        result = deletePiece(*mProject, mProject->selection.drawing, mProject->selection.piece);
    else if (id == kDeleteDrawing)
        result = deleteDrawing(*mProject, mProject->selection.drawing);
    else
        return;
    if (result == DeleteResult::Refused) {
        emit messageRequested(kMessageRefused);
        return;
    }
    if (result == DeleteResult::Deleted)
        afterDeletion();
}

void CGraphicLibDlg::afterDisplaySelection(bool quantityMode) {
    if (!mProject)
        return;
    const Selection& current = mProject->selection;
    // Read before noCurrentPiece clears the selection.
    bool currentHidden =
        !current.none() &&
        mProject->drawings[current.drawing].counts[current.piece].hidden() != 0;
    // The hovered column may point to another piece once visibility is rebuilt, so it is dropped.
    mHover = {};
    if (!quantityMode || currentHidden)
        noCurrentPiece();
    refresh();
}

void CGraphicLibDlg::afterDeletion() {
    // The selection, marks and hover are dropped before refresh rebuilds the table from the
    // changed project, so none of them points into the rebuilt rows.
    mProject->selection.clear();
    mMulti.clear();
    mHover = {};
    refresh();
    // The canvas hears of the change after the panel is rebuilt.
    if (mCanvas)
        mCanvas->layoutChanged();
    emit currentPieceChanged();
    emit modified();
}

void CGraphicLibDlg::selectAll() {
    if (!mProject || mProject->selection.none())
        return;
    int d = mProject->selection.drawing;
    mMulti.clear();
    // Marks only the visible pieces of the current drawing, in column order; hidden pieces stay
    // unmarked.
    for (int col = 0; col < mVisible.visibleCounts()[d]; ++col)
        mMulti.push_back({d, mVisible.pieceAt(d, col)});
    viewport()->update();
    emit propertiesRefreshRequested();
}

void CGraphicLibDlg::wheelEvent(QWheelEvent* event) {
    QPoint at = event->position().toPoint();
    // The wheel is handled by mLayout, not by the scroll area's default; the bars are synced only
    // when it reports a change.
    if (mLayout.wheel(at.x(), at.y(), event->angleDelta().y())) {
        mBars->sync();
        viewport()->update();
    }
    // Accepted even when nothing scrolled, so the wheel never reaches the parent.
    event->accept();
}

} // namespace plaquet
