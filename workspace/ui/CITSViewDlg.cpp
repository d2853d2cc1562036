// Canvas painting: a cached static layer (photograph, frame, grid, placed
// pieces) rebuilt only when dirty, with the hover piece, its label, the drag
// line and the overlay message drawn over it at every paint. Mouse moves only
// record the position; a 33 ms timer repaints when the mouse has moved.
#include "workspace/ui/CITSViewDlg.h"
#include "settings/MessageTexts.h"

#include "settings/AppState.h"
#include "model/Project.h"
#include "model/RingOperations.h"
#include "platform/qt/NarrowText.h"
#include "platform/qt/TextIds.h"
#include "workspace/core/LibraryLabel.h"
#include "workspace/ui/LeatherDrawing.h"
#include "workspace/ui/PieceDrawing.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPainterPath>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

namespace plaquet {

namespace {

// Fill of the machine frame when no photograph is shown.
const QColor kAreaFill(249, 249, 249);
const QColor kGridColor(240, 240, 240);
// The drag line and the overlay message share the same green.
const QColor kDragLine(0, 255, 0);
const QColor kOverlayColor(0, 255, 0);
const QColor kSelectionPen(251, 116, 14);
const QColor kRubberBand(255, 0, 0);
const QColor kOutsidePen(220, 0, 0); ///< a placed piece that crosses the frame
const QColor kFillPreviewBrush(0, 140, 255, 90); ///< a fill's proposal, see-through
const QColor kFillPreviewPen(0, 90, 220, 220);

} // namespace

CITSViewDlg::CITSViewDlg(const AppState& state, QWidget* parent) : QWidget(parent), mState(state) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus); // keys reach the canvas through the main window

    // Menu 137 without its fourth item: re-place, copy, delete.
    mMenu = new QMenu(this);
    // The ids are cast to CanvasCommand in the handler; the strings are fallback captions,
    // replaced in serve when the language table has usable texts.
    const std::pair<int, const char*> items[] = {
        {32772, "重排裁片"}, {32774, "复制裁片"}, {32776, "删除裁片"}};
    for (auto [id, fallback] : items) {
        QAction* a = mMenu->addAction(QString::fromUtf8(fallback));
        a->setData(id);
        // (an init-capture: clang before 16 cannot capture a structured binding)
        connect(a, &QAction::triggered, this, [this, id = id] {
            // The action can fire after setProject(nullptr) has dropped the workspace.
            if (!mWorkspace)
                return;
            mWorkspace->command(static_cast<CanvasCommand>(id));
            // serve after the engine call, so whatever the command asked for is applied.
            serve();
        });
    }
    // Beside the layout commands: fill the rest around what is placed.
    mMenu->addSeparator();
    QAction* fill = mMenu->addAction(QStringLiteral("自动填充"));
    // The fill action is not sent to the engine; it only emits. Its data is also looked up in
    // serve, where a missing text leaves the fallback caption.
    fill->setData(kAutoFillCommand);
    connect(fill, &QAction::triggered, this, &CITSViewDlg::autoFillRequested);

    // The timer runs for the widget's whole life; repaintTick does nothing unless the mouse has
    // moved since the last tick.
    mTimer = new QTimer(this);
    mTimer->setInterval(kRepaintMs);
    connect(mTimer, &QTimer::timeout, this, &CITSViewDlg::repaintTick);
    mTimer->start();
}

CITSViewDlg::~CITSViewDlg() = default;

void CITSViewDlg::setProject(Project* project) {
    mProject = project;
    // The old workspace holds references into the old project and mView, so it goes before a new
    // one is built.
    mWorkspace.reset();
    if (mProject) {
        mWorkspace = std::make_unique<LayoutWorkspace>(*mProject, mView);
        // Needs the workspace just built.
        refreshOptions();
    }
    if (mProjector)
        mProjector->attach(mProject, mWorkspace.get(), &mView);
    redrawAll();
}

void CITSViewDlg::setProjector(ProjectorLink* projector) {
    mProjector = projector;
    if (mProjector)
        mProjector->attach(mProject, mWorkspace.get(), &mView);
}

// Settings flags stored as integers become bools by non-zero; machine size comes with the
// fallbacks below.
void CITSViewDlg::refreshOptions() {
    if (!mWorkspace)
        return;
    const Settings& s = mState.settings;
    LayoutOptions o;
    o.layoutDis = s.layout_dis;
    o.autoLeftRight = s.auto_leftright != 0;
    o.flagExport = s.flag_export != 0;
    o.rotateAng1 = s.rotate_ang1;
    o.rotateAng2 = s.rotate_ang2;
    o.machineWidth = machineWidthMm();
    o.machineHeight = machineHeightMm();
    mWorkspace->setOptions(o);
}

void CITSViewDlg::takePiece(int drawing, int piece) {
    // serve runs only when the engine reports that it took the piece.
    if (mWorkspace && mWorkspace->takePiece(drawing, piece))
        serve();
}

void CITSViewDlg::dropCurrentPiece() {
    if (!mWorkspace)
        return;
    mWorkspace->dropCurrentPiece();
    serve();
}

void CITSViewDlg::layoutChanged() {
    if (!mWorkspace)
        return;
    // The engine learns the layout was replaced, its current piece is dropped, and the cached
    // layer is marked stale before serve applies the requests.
    mWorkspace->layoutReplaced();
    mWorkspace->dropCurrentPiece();
    mLayerDirty = 1;
    serve();
}

bool CITSViewDlg::hasHover() const {
    // Hover needs both a current piece and its working copy.
    return mWorkspace && mWorkspace->hasCurrentPiece() && mWorkspace->hoverWorking();
}

void CITSViewDlg::key(WorkspaceKey k, bool down) {
    if (!mWorkspace)
        return;
    // mShift and mCtrl record what the engine was told, so syncModifiers does not repeat a key.
    if (k == WorkspaceKey::Shift)
        mShift = down;
    if (k == WorkspaceKey::Control)
        mCtrl = down;
    if (down)
        mWorkspace->keyDown(k);
    else
        mWorkspace->keyUp(k);
    serve();
}

// Every engine call is followed by serve. With fromMouseMove, repaints are not started here but
// left to the timer, which caps painting at one per kRepaintMs.
void CITSViewDlg::serve(bool fromMouseMove) {
    if (!mWorkspace)
        return;
    WorkspaceRequests r = mWorkspace->takeRequests();
    // -1 means the cache image must be recreated; a dirty request raises 0 to 1 but never lowers
    // -1.
    if (r.staticLayerDirty)
        mLayerDirty = mLayerDirty == -1 ? -1 : 1;
    if (r.fitView) {
        // The fit is applied at the next paint, where the client size is known.
        mView.fitPending = true;
        mLayerDirty = 1;
        r.redrawCanvas = true;
    }
    if (r.zoom) {
        mView.zoomAt(r.zoomAt, r.zoomDelta);
        mLayerDirty = 1;
        r.redrawCanvas = true;
    }
    // Resolved through the language table; paintEvent draws it once and clears it.
    if (r.overlayTextId != 0)
        mOverlay = QString::fromStdString(mState.text(r.overlayTextId));
    if (r.redrawCanvas) {
        if (fromMouseMove)
            mRedrawTarget = kRedrawBoth; // the timer repaints
        else
            update();
    }
    // The projector gets the same requests: its cache, status text, library and redraw.
    if (mProjector) {
        if (r.staticLayerDirty)
            mProjector->setCacheStale();
        if (r.overlayTextId != 0)
            mProjector->setStatusMessage(mOverlay.toStdString());
        if (r.redrawLibrary)
            mProjector->libraryChanged();
        // Outside mouse moves the projector redraws now; during them its redraw is added to the
        // timer's target.
        if (r.redrawProjector && !fromMouseMove)
            mProjector->redraw();
        else if (r.redrawProjector)
            mRedrawTarget = static_cast<RedrawTarget>(mRedrawTarget | kRedrawProjector);
    }
    if (r.redrawLibrary)
        emit libraryRedrawRequested();
    if (r.refreshProperties)
        emit propertiesRefreshRequested();
    if (r.selectAllInLibrary)
        emit selectAllRequested();
    // Both post 1024 plus an offset: 26 here, and the engine's own offset below, 24 giving 1048.
    if (r.openAddRectangle)
        emit mainWindowMessage(1024 + 26);
    if (r.postToMainWindow != 0)
        emit mainWindowMessage(1024 + r.postToMainWindow);
    // The engine's modified flag is polled and cleared here, so layoutModified fires once per
    // change.
    if (mWorkspace->modified()) {
        mWorkspace->setModified(false);
        emit layoutModified();
    }
    if (r.messageBoxTextId != 0)
        emit messageRequested(r.messageBoxTextId);
    if (r.showContextMenu) {
        if (!mMenuTextsSet) {
            // Texts from the language table unless missing (the id comes
            // back) or too short to be a real caption.
            for (QAction* a : mMenu->actions()) {
                int id = a->data().toInt();
                if (a->isSeparator())
                    continue;
                QString t = QString::fromStdString(mState.text(id));
                // A text of one character, or of two for 32774, is rejected like a missing one and
                // the fallback stays: "5" for 32772 fails the minimum of 2.
                int minLength = id == 32774 ? 3 : 2;
                if (t != QString::number(id) && t.size() >= minLength)
                    a->setText(t);
            }
            mMenuTextsSet = true;
        }
        // Canvas points are mapped to the screen; a menu asked for from the projector opens at the
        // cursor instead.
        QPoint at = r.contextMenuSource == MouseSource::Canvas
                        ? mapToGlobal(QPoint(r.contextMenuAt.x, r.contextMenuAt.y))
                        : QCursor::pos();
        mMenu->popup(at);
    }
    if (r.askClearLayout) {
        // Without an askYesNo handler the answer is No.
        bool yes = askYesNo ? askYesNo(textid::kNotice, textid::kClearLayoutQuestion) : false;
        mWorkspace->answerClearLayout(yes);
        // The answer may queue new requests, so serve runs again; it stops once answerClearLayout
        // does not ask again.
        serve();
    }
}

double CITSViewDlg::machineWidthMm() const {
    double w = mState.machine.workWidthMm();
    // A machine that reports no positive width falls back to 1200 mm; the height below falls back
    // to 900 mm.
    return w > 0 ? w : 1200;
}

double CITSViewDlg::machineHeightMm() const {
    double h = mState.machine.workHeightMm();
    return h > 0 ? h : 900;
}

void CITSViewDlg::setHideCandidate(std::optional<Hide> hide) {
    mHideCandidate = std::move(hide);
    // redrawAll marks the static layer dirty, since the candidate is drawn into it.
    redrawAll();
}

void CITSViewDlg::SetPhoto(const QString& path, double xMm, double yMm, double widthMm,
                           double heightMm) {
    // A path that is not an existing file is ignored, and the old photograph stays.
    if (!QFileInfo(path).isFile())
        return;
    mPhotoPath = path;
    mPhotoX = xMm;
    mPhotoY = yMm;
    mPhotoWidth = widthMm;
    mPhotoHeight = heightMm;
    // Photo states: 0 none, 3 load pending, 1 loaded, 2 reload pending with the old image dropped
    // first. States 2 and 3 stay as they are, and loading waits for the next paint.
    if (mPhotoState == 0)
        mPhotoState = 3;
    else if (mPhotoState == 1)
        mPhotoState = 2;
    mLayerDirty = 1;
    update();
}

void CITSViewDlg::requestFit() {
    mView.fitPending = true;
    mLayerDirty = 1;
    update();
}

void CITSViewDlg::setLayerDirty(int dirty) {
    // Set as given, including -1, which forces a new cache image.
    mLayerDirty = dirty;
}

void CITSViewDlg::redrawAll() {
    // Raises 0 to 1 but keeps -1.
    if (mLayerDirty == 0)
        mLayerDirty = 1;
    if (mProjector) {
        mProjector->setCacheStale();
        mProjector->redraw();
    }
    update();
    emit libraryRedrawRequested();
}

void CITSViewDlg::setOverlayMessage(const QString& text) {
    mOverlay = text;
    update();
    // The message is shared with the projection, where the operator at the
    // table reads which piece he took.
    if (mProjector) {
        mProjector->setStatusMessage(text.toStdString());
        mProjector->redraw();
    }
}

void CITSViewDlg::clearAll() {
    if (mWorkspace) {
        mWorkspace->clearAll();
        // The requests queued by clearing are taken and dropped, so a later serve does not act on
        // them.
        mWorkspace->takeRequests();
    } else if (mProject) {
        // Without a workspace the project is reset directly.
        mProject->reset();
    }
    mPhotoState = 0;
    mPhotoPath.clear();
    mPhoto = QImage();
    mHideCandidate.reset();
    mLayerDirty = 1;
    update();
    emit libraryRedrawRequested();
}

void CITSViewDlg::repaintTick() {
    // If the pointer is on the same pixel as at the last tick, the pending targets are dropped
    // unpainted.
    if (mMouse == mMouseAtLastTick) {
        mRedrawTarget = kRedrawNone;
        return;
    }
    if (mRedrawTarget & kRedrawCanvas)
        update();
    if ((mRedrawTarget & kRedrawProjector) && mProjector)
        mProjector->redraw();
    mRedrawTarget = kRedrawNone;
    // Stored only after painting, for the next tick's comparison.
    mMouseAtLastTick = mMouse;
}

void CITSViewDlg::loadPhotoIfPending() {
    // State 2 drops the old image before reloading; state 3 loads into an empty one.
    if (mPhotoState == 2)
        mPhoto = QImage();
    if (mPhotoState == 2 || mPhotoState == 3) {
        QImage image;
        // The calibration hands over Windows bitmaps; anything else is refused.
        if (image.load(mPhotoPath, "BMP")) {
            mPhoto = std::move(image);
            mPhotoState = 1;
        } else {
            // A failed load goes to state 0, so nothing retries until SetPhoto is called again.
            mPhotoState = 0;
        }
    }
}

// Paint order: photograph, area fill (only without a photograph), frame, grid, leather, hide
// candidate, then placed pieces on top.
void CITSViewDlg::drawStaticLayer(QPainter& painter) {
    const CanvasView& v = mView;
    double machineW = machineWidthMm(), machineH = machineHeightMm();
    if (mPhotoState == 1 && !mPhoto.isNull()) {
        QRect target(QPoint(v.pxX(mPhotoX), v.pxY(mPhotoY)),
                     QPoint(v.pxX(mPhotoX + mPhotoWidth), v.pxY(mPhotoY + mPhotoHeight)));
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target.normalized(), mPhoto);
        painter.restore();
    }
    // The frame's bottom edge is one pixel above pxY(machineH).
    int left = v.pxX(0), top = v.pxY(0), right = v.pxX(machineW), bottom = v.pxY(machineH) - 1;
    // The fill stays inside the frame line and is skipped when the frame is no more than 1 px wide
    // or high.
    if (mPhotoState != 1 && right - left > 1 && bottom - top > 1)
        painter.fillRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1)),
                         kAreaFill);
    painter.setPen(QPen(Qt::black, 1));
    const QPoint frame[] = {
        {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    painter.drawPolyline(frame, 5);

    if (mState.settings.show_grid) {
        painter.setPen(QPen(kGridColor, 1));
        for (double y : gridLinePositions(machineH))
            painter.drawLine(left + 1, v.pxY(y), right - 1, v.pxY(y));
        for (double x : gridLinePositions(machineW))
            painter.drawLine(v.pxX(x), top + 1, v.pxX(x), bottom - 1);
    }

    if (!mProject)
        return;
    drawLeather(painter, mProject->leather, v, mState.zoneColors);
    if (mHideCandidate)
        drawHideCandidate(painter, *mHideCandidate, v, mState.zoneColors);
    // One flag per placed piece; selection indices past the end are ignored.
    std::vector<char> selected(mProject->placed.size(), 0);
    bool moving = false;
    if (mWorkspace) {
        for (size_t i : mWorkspace->selection())
            if (i < selected.size())
                selected[i] = 1;
        moving = mWorkspace->canvasMode() == CanvasMode::MovingGroup;
    }
    // Recounted at every rebuild, so it reflects the layout as last cached.
    mOutsideCount = 0;
    for (size_t i = 0; i < mProject->placed.size(); ++i) {
        const PlacedPiece& placed = mProject->placed[i];
        // Placing across the frame is allowed, but it must not go unseen.
        const bool outside = outsideWorkingArea(placed.record, machineW, machineH);
        mOutsideCount += outside;
        // These are left out of the cache and drawDynamic draws them at the mouse.
        if (selected[i] && moving)
            continue; // follows the mouse, drawn over the layer
        if (selected[i])
            drawPiece(painter, placed.full, v, 0, 0, 2, kSelectionPen);
        else if (outside)
            drawPiece(painter, placed.full, v, 0, 0, 2, kOutsidePen);
        else
            drawPiece(painter, placed.full, v);
    }
}

void CITSViewDlg::rebuildStaticLayer(const QSize& size, qreal dpr) {
    QSize pixels = size * dpr;
    // -1, a missing image or a new logical size recreates the image; otherwise it is reused and
    // only refilled. The size is logical, the pixels scale by dpr.
    if (mLayerDirty == -1 || mCache.isNull() || mCacheSize != size) {
        mCache = QImage(pixels, QImage::Format_RGB32);
        mCache.setDevicePixelRatio(dpr);
        mCacheSize = size;
    }
    mCache.fill(Qt::white);
    QPainter painter(&mCache);
    drawStaticLayer(painter);
    // Cleared last, after the layer is drawn.
    mLayerDirty = 0;
}

QString CITSViewDlg::hoverText() const {
    if (!mProject || mProject->selection.none())
        return {};
    const auto& drawing = mProject->drawings[mProject->selection.drawing];
    const PieceCount& c = drawing.counts[mProject->selection.piece];
    // The label shows the counts of the foot in use: right counts in right-foot mode, left ones in
    // every other mode.
    bool right = c.footMode() == PieceCount::kFootModeRight;
    std::u32string label = hoverLabel(
        fromNarrow(c.name()).toStdU32String(), fromNarrow(c.sizeText()).toStdU32String(),
        right ? c.rightCompleted() : c.leftCompleted(), right ? c.rightPlanned() : c.leftPlanned());
    return QString::fromStdU32String(label);
}

void CITSViewDlg::drawFillPreview(QPainter& painter) {
    // The layout a fill proposes, see-through over the photograph: the
    // closed contours filled (holes left open), then the outlines.
    const std::vector<PlacedPiece>& pieces = mWorkspace->fillPreview();
    if (pieces.empty())
        return;
    const CanvasView& v = mView;
    QPainterPath path;
    // With odd-even filling, a contour inside another cancels its fill.
    path.setFillRule(Qt::OddEvenFill);
    for (const PlacedPiece& p : pieces)
        for (const auto& layer : p.working.layers)
            for (const auto& contour : layer.contours) {
                // Contours of fewer than two segments and those whose mark is 1.0 are left out.
                if (contour.segments.size() < 2 || contour.mark() == 1.0)
                    continue;
                QPolygonF polygon;
                for (const SegmentNode& s : contour.segments)
                    polygon << QPointF(v.pxX(s.x0()), v.pxY(s.y0()));
                // Repeats the first point to close the ring.
                polygon << polygon.front();
                path.addPolygon(polygon);
            }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, kFillPreviewBrush);
    painter.setPen(QPen(kFillPreviewPen, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void CITSViewDlg::drawDynamic(QPainter& painter) {
    // The fill preview and leather editing come first; everything after needs a mouse move seen
    // since construction.
    if (mWorkspace)
        drawFillPreview(painter);
    if (mWorkspace && mWorkspace->leatherTool() != LeatherTool::None)
        drawLeatherEditing(painter, *mWorkspace, mView, mMouse, mState.zoneColors);
    if (!mWorkspace || !mMouseMoved)
        return;
    const CanvasView& v = mView;
    const LayoutWorkspace& w = *mWorkspace;
    bool overCanvas = mMouseOver && w.mouseSource() == MouseSource::Canvas;
    if (overCanvas && w.canvasMode() == CanvasMode::MovingGroup) {
        // groupMoveKind 1 draws the engine's moving copies; any other kind draws the selected
        // placed pieces themselves.
        if (w.groupMoveKind() == 1) {
            for (const PlacedPiece& copy : w.movingCopies())
                drawPiece(painter, copy.full, v, 0, 0, 2, kSelectionPen);
        } else {
            for (size_t i : w.selection())
                if (i < mProject->placed.size())
                    drawPiece(painter, mProject->placed[i].full, v, 0, 0, 2, kSelectionPen);
        }
    } else if (overCanvas && hasHover()) {
        const PieceNode& hover = w.hoverMerged() ? *w.hoverMerged() : *w.hoverWorking();
        PieceBox box = pieceBox(hover);
        // The offsets move the piece's box centre onto the pointer: a box from 0 to 100 mm with
        // the pointer at 300 mm gives dx 250.
        double dx = v.mmX(mMouse.x()) - (box.minX + box.maxX) / 2;
        double dy = v.mmY(mMouse.y()) - (box.minY + box.maxY) / 2;
        drawPiece(painter, hover, v, dx, dy);
        if (mState.settings.show_txt) {
            QString text = hoverText();
            QFontMetrics fm = painter.fontMetrics();
            int tw = fm.horizontalAdvance(text);
            // The label's bottom sits half the piece's height above the pointer: 60 mm high at 0.5
            // mm per pixel puts it 60 px up.
            int bottom = mMouse.y() - static_cast<int>(box.height() / v.mmPerPixel / 2);
            QRect rect(mMouse.x() - tw / 2, bottom - fm.height(), tw, fm.height());
            painter.fillRect(rect, Qt::white);
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignCenter, text);
        }
    }
    QPoint press(w.pressPoint().x, w.pressPoint().y);
    QPoint current(w.currentPoint().x, w.currentPoint().y);
    // The rubber band shows only in Idle mode; otherwise, while the left button is held over the
    // canvas, a line runs from the press to the current point.
    if (w.rubberBandActive() && w.canvasMode() == CanvasMode::Idle) {
        QPen pen(kRubberBand, 1, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(press, current).normalized());
    } else if (w.leftButtonDown() && overCanvas) {
        painter.setPen(QPen(kDragLine, 2));
        painter.drawLine(press, current);
    }
}

void CITSViewDlg::paintEvent(QPaintEvent*) {
    ++mPaintCount;
    // The view learns the client size at each paint, so a pending fit uses the current size.
    mView.setClientSize(width(), height());
    mView.reservedBottomPx = statusLine ? statusBandHeight() : 0;
    // A fit that changed the view invalidates the cached layer.
    if (mView.applyPendingFit(machineWidthMm(), machineHeightMm()) && mLayerDirty == 0)
        mLayerDirty = 1;
    loadPhotoIfPending();
    if (mLayerDirty != 0) {
        rebuildStaticLayer(size(), devicePixelRatioF());
        // The status text is taken only when the layer is rebuilt.
        mStatusText = statusLine ? statusLine() : QString();
    }

    QPainter painter(this);
    // The cache covers the whole widget, which opaque painting relies on.
    painter.drawImage(0, 0, mCache);
    drawDynamic(painter);
    drawStatusLine(painter);

    if (!mOverlay.isEmpty()) {
        QFont font("Arial");
        font.setPixelSize(48);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(kOverlayColor);
        QFontMetrics fm(font);
        painter.drawText(QRect(0, 10, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                         mOverlay);
        // Cleared once drawn, so the message lasts until the next paint.
        mOverlay.clear();
    }
}

PointPx CITSViewDlg::px(const QMouseEvent* event) {
    // Every mouse event passes through here, so the engine has the current Shift and Ctrl state
    // before the event itself.
    syncModifiers(event->modifiers());
    QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

void CITSViewDlg::syncModifiers(Qt::KeyboardModifiers mods) {
    // The engine learns Shift and Ctrl from key events; a key pressed while
    // another window had the keyboard is caught up here.
    bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    if (shift != mShift) {
        mShift = shift;
        // Only changes are sent, so the engine never gets two downs in a row.
        shift ? mWorkspace->keyDown(WorkspaceKey::Shift) : mWorkspace->keyUp(WorkspaceKey::Shift);
    }
    if (ctrl != mCtrl) {
        mCtrl = ctrl;
        ctrl ? mWorkspace->keyDown(WorkspaceKey::Control)
             : mWorkspace->keyUp(WorkspaceKey::Control);
    }
}

void CITSViewDlg::mouseMoveEvent(QMouseEvent* event) {
    mMouse = event->position().toPoint();
    mMouseMoved = true;
    mMouseOver = true;
    // A move marks both targets; serve(true) leaves painting to the timer.
    mRedrawTarget = kRedrawBoth;
    // The projector gets the pointer before the engine reacts to the move.
    if (mProjector)
        mProjector->setCanvasPointer({mMouse.x(), mMouse.y()});
    if (mWorkspace) {
        mWorkspace->mouseMove(px(event));
        serve(true);
    }
}

void CITSViewDlg::leaveEvent(QEvent*) {
    // The hover piece and drag line stop drawing once the pointer leaves.
    mMouseOver = false;
    update();
}

void CITSViewDlg::mousePressEvent(QMouseEvent* event) {
    mMouse = event->position().toPoint();
    if (!mWorkspace)
        return;
    switch (event->button()) {
    case Qt::LeftButton:
        mWorkspace->leftDown(px(event));
        break;
    case Qt::RightButton:
        mWorkspace->rightDown(px(event));
        break;
    case Qt::MiddleButton:
        mWorkspace->middleDown(px(event));
        break;
    default:
        // Other buttons are ignored, with no serve.
        return;
    }
    serve();
}

void CITSViewDlg::mouseReleaseEvent(QMouseEvent* event) {
    mMouse = event->position().toPoint();
    if (!mWorkspace)
        return;
    switch (event->button()) {
    case Qt::LeftButton:
        mWorkspace->leftUp(px(event));
        break;
    case Qt::RightButton:
        mWorkspace->rightUp(px(event));
        break;
    case Qt::MiddleButton:
        mWorkspace->middleUp(px(event));
        break;
    default:
        return;
    }
    // A release repaints the canvas even when the engine asks for nothing.
    update();
    serve();
}

void CITSViewDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && mWorkspace) {
        // Left and right double clicks go to the engine's own handlers.
        mWorkspace->rightDoubleClick(px(event));
        serve();
        return;
    }
    if (event->button() == Qt::LeftButton && mWorkspace) {
        mMouse = event->position().toPoint();
        mWorkspace->leftDoubleClick(px(event));
        serve();
        return;
    }
    mousePressEvent(event); // the second press of a middle double click
}

void CITSViewDlg::wheelEvent(QWheelEvent* event) {
    if (mWorkspace) {
        // Modifiers are caught up first, so the engine sees Ctrl with this wheel step.
        syncModifiers(event->modifiers());
        QPoint p = event->position().toPoint();
        mWorkspace->wheel(event->angleDelta().y(), {p.x(), p.y()});
        serve();
    }
    // Accepted even without a workspace, so the wheel never reaches the parent.
    event->accept();
}

} // namespace plaquet
