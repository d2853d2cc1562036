// Projector window: placement, the cached static layer and the overlay, the
// status message, and input forwarded to the layout engine as canvas input.
#include "projection/ui/CProjectionDlg.h"

#include "io/ui/CTransFormDlg.h"
#include "model/Project.h"
#include "platform/TextCodec.h"
#include "platform/qt/NarrowText.h"
#include "projection/ui/CPrjGraphicLibDlg.h"
#include "projection/ui/ProjectorPainter.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/core/LibraryLabel.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace plaquet {

namespace {

/// Centre of a piece's segment end points.
bool pieceCentre(const PieceNode& piece, double& cx, double& cy) {
    // The bounds start at zero but are overwritten by the first end point found. A piece with no
    // segments therefore gets the centre (0,0) and returns false. Example: segments (0,0)-(10,4)
    // and (2,8)-(6,2) give x 0..10 and y 0..8, so the centre is (5,4).
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const LayerNode& l : piece.layers)
        for (const ContourNode& c : l.contours)
            for (const SegmentNode& s : c.segments)
                for (auto [x, y] : {std::pair{s.x0(), s.y0()}, std::pair{s.x1(), s.y1()}}) {
                    // The first end point seeds all four bounds; the min/max lines below then
                    // leave them unchanged for that point.
                    if (!any) {
                        minX = maxX = x;
                        minY = maxY = y;
                        any = true;
                    }
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
    // This is the midpoint of the bounding box, not the mean of the points, so several points
    // bunched on one side do not pull the centre toward them.
    cx = (minX + maxX) / 2;
    cy = (minY + maxY) / 2;
    return any;
}

} // namespace

// A frameless top-level window whose parent may be the canvas, so the window is deleted with that
// parent.
CProjectionDlg::CProjectionDlg(const AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), mState(state) {
    setObjectName("131");
    // Mouse tracking delivers move events with no button held. mouseMoveEvent relies on them for
    // the pointer, panel hiding and the pointer correction.
    setMouseTracking(true);
    // Each paint draws the cached image from the origin, so Qt need not clear the window before
    // painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The correction starts with the horizontal offset from the settings and zero vertically.
    // mouseMoveEvent may replace it when the calibration has two or more tile columns.
    mCorrection = {state.settings.mouse_offsetx, 0};
    // The library panel's saved placement is read once here. placePanels positions the panel from
    // it, and storeSettingsIn writes startX back.
    mSavedLibrary = {state.settings.g_win_startx, state.settings.g_win_left, state.settings.g_win_top,
                     state.settings.g_win_right, state.settings.g_win_bottom};

    // Both panels are children of this window, so Qt deletes them with it. The end of the
    // constructor hides them.
    mLibrary = new CPrjGraphicLibDlg(state, this);
    mExport = new CTransFormDlg(state.language, this);
    mExport->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    // The library panel by key from any window of the program (the operator
    // at the table may have no extra mouse buttons), while the projector shows.
    mLibraryAction = new QAction(QString::fromStdString(state.text(textid::kProjectorLibrary)), this);
    mLibraryAction->setObjectName("projectorLibrary");
    mLibraryAction->setShortcut(Qt::Key_F4);
    // Application context lets F4 fire while any window of the program is active. addAction below
    // ties the shortcut to this window.
    mLibraryAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(mLibraryAction, &QAction::triggered, this, [this] { toggleLibraryPanel(); });
    addAction(mLibraryAction);
    mHideAction = new QAction(QString::fromStdString(state.text(textid::kHideProjection)), this);
    mHideAction->setObjectName("hideProjection");
    connect(mHideAction, &QAction::triggered, this, [this] {
        // With no hideRequested callback the window hides itself, and hideEvent then hides the
        // panels and the menu too.
        if (hideRequested)
            hideRequested();
        else
            hide();
    });

    // This builds the mapping, places the window and panels, and shows or hides the window. It
    // does not touch panel visibility, so the explicit hides follow.
    calibrationChanged();
    mLibrary->hide();
    mExport->hide();
}

CProjectionDlg::~CProjectionDlg() = default;

CProjectionDlg* CProjectionDlg::createFor(CITSViewDlg& canvas, const AppState& state) {
    // The canvas is the parent, so the lambdas below may capture it by reference: it outlives the
    // dialog.
    auto* dlg = new CProjectionDlg(state, &canvas);
    dlg->inputDelivered = [&canvas] { canvas.projectorInputDelivered(); };
    // A new current piece (or none) puts its label on the canvas overlay, lets the canvas serve
    // the engine's requests, asks for a library and properties redraw, then repaints the
    // projector.
    dlg->mLibrary->currentPieceChanged = [&canvas, dlg](const QString& label) {
        canvas.setOverlayMessage(label);
        canvas.projectorInputDelivered();
        emit canvas.libraryRedrawRequested();
        emit canvas.propertiesRefreshRequested();
        dlg->update();
    };
    canvas.setProjector(dlg);
    return dlg;
}

void CProjectionDlg::storeSettingsIn(Settings* settings, std::string path) {
    // A null `settings` skips startX, but the panel still receives the same pointer and path.
    if (settings)
        settings->g_win_startx = mSavedLibrary.startX;
    mLibrary->storeRectIn(settings, std::move(path));
}

void CProjectionDlg::libraryChanged() {
    mLibrary->refresh();
}

void CProjectionDlg::attach(Project* project, LayoutWorkspace* workspace, const CanvasView* view) {
    mProject = project;
    mWorkspace = workspace;
    mView = view;
    mLibrary->attach(project, workspace);
    // -1 forces a full rebuild with a fresh image at the next paint. The stale flag makes the next
    // pieceAt rebuild the piece rectangles.
    mCacheState = -1;
    mPieceRectsStale = true;
    update();
}

void CProjectionDlg::calibrationChanged() {
    // Cache state -1 here for the same reason as in attach: the old static layer was drawn through
    // the previous mapping.
    mMap = ProjectorMap(mState.machine.calibration);
    mCacheState = -1;
    place();
    placePanels();
    setVisible(mState.machine.projectionAvailable);
    update();
}

void CProjectionDlg::place() {
    const ProjectorPlacement p = placeProjector(mMap.block(), mState.settings.take_mat);
    mFullWidth = p.fullWidth;
    // A calibration that yields a zero or negative size still leaves a 1×1 window.
    setGeometry(p.rect.left, p.rect.top, std::max(1, p.rect.width), std::max(1, p.rect.height));
}

void CProjectionDlg::placePanels() {
    const ProjectorCalibration& b = mMap.block();
    const ScreenRect lib = placeLibraryPanel(b, mState.settings.topwin_width, mSavedLibrary);
    mLibrary->setGeometry(lib.left, lib.top, lib.width, lib.height);
    const ScreenRect ex = placeExportPanel(b);
    mExport->setGeometry(ex.left, ex.top, ex.width, ex.height);
}

void CProjectionDlg::showLibraryPanel() {
    // While the projector is hidden, F4 and the side buttons leave the panel closed.
    if (!isVisible())
        return;
    const QRect window = geometry();
    const QRect at = mLibrary->geometry();
    // Width comes from the calibration and the topwin_width setting; the height is always
    // kLibraryPanelHeight.
    const int width = libraryPanelWidth(mMap.block(), mState.settings.topwin_width);
    // A panel of another width than it was placed with starts at the corner.
    const ScreenRect current = at.width() == width
                                   ? ScreenRect{at.x(), at.y(), width, kLibraryPanelHeight}
                                   : ScreenRect{window.x(), window.y(), width, kLibraryPanelHeight};
    // The candidate (the panel's last place, or the window corner) and the window rectangle go to
    // libraryPanelOnProjector, whose result is applied as is.
    const ScreenRect r =
        libraryPanelOnProjector({window.x(), window.y(), window.width(), window.height()}, current);
    mLibrary->setGeometry(r.left, r.top, r.width, r.height);
    // Refreshed before show, so the first paint has the current visibility table and scroll
    // ranges.
    mLibrary->refresh();
    mLibrary->show();
    // Raised so the panel sits above the projector window that covers the same area.
    mLibrary->raise();
}

void CProjectionDlg::toggleLibraryPanel() {
    if (mLibrary->isVisible())
        mLibrary->hide();
    else
        showLibraryPanel();
}

void CProjectionDlg::openContextMenu(QPoint globalPos) {
    // The menu is built on first use and reused afterwards. It holds the same two actions that the
    // F4 shortcut and the main window use.
    if (!mMenu) {
        mMenu = new QMenu(this);
        mMenu->setObjectName("projectorMenu");
        mMenu->addAction(mLibraryAction);
        mMenu->addAction(mHideAction);
    }
    // popup returns at once, unlike exec, so input handling is not blocked.
    mMenu->popup(globalPos);
}

void CProjectionDlg::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    mLibrary->hide();
    mExport->hide();
    if (mMenu)
        mMenu->hide();
}

PixelBounds CProjectionDlg::workAreaBounds() {
    return workAreaPixelBounds(mMap);
}

CanvasProjectorConversion CProjectionDlg::conversion() {
    // Without a view, the frame keeps CanvasFrame's default scale and origin; only the work size
    // comes from the calibration.
    CanvasFrame frame;
    if (mView) {
        frame.mmPerPixel = mView->mmPerPixel;
        frame.originXMm = mView->originX;
        frame.originYMm = mView->originY;
    }
    frame.workWidthMm = mMap.block().workWidthMm;
    frame.workHeightMm = mMap.block().workHeightMm;
    return CanvasProjectorConversion(frame, workAreaBounds());
}

void CProjectionDlg::setCanvasPointer(PointPx canvasPx) {
    // The same canvas point gives the projector pixel for drawing and the millimetre position for
    // the hand offset. mHavePointer then enables the hand and the zone draft in paintInto.
    mPointer = conversion().toProjector(canvasPx.x, canvasPx.y);
    if (mView)
        mPointerMm = mView->toMm(canvasPx);
    mHavePointer = true;
}

void CProjectionDlg::rebuildPieceRects() {
    // The list is cleared even without a project, so pieceAt then finds no piece.
    mPieceRects.clear();
    if (!mProject)
        return;
    const TraceLimits limits = TraceLimits::outputRange(mMap.block());
    for (const PlacedPiece& piece : mProject->placed) {
        PixelBounds b;
        // Each piece is traced at zero offset with step kPieceStepMm, clipped to the output range,
        // and its pixel bounds are accumulated into b.
        tracePiece(mMap, piece.working, 0, 0, kPieceStepMm, limits, b);
        // Entry i belongs to placed[i], so pieceAtPixel's index is a placed index.
        mPieceRects.push_back({b.left, b.top, b.right, b.bottom});
    }
    mPieceRectsStale = false;
}

int CProjectionDlg::pieceAt(ProjectorPx p) {
    // The size check also catches placements that changed without setCacheStale being called.
    if (mPieceRectsStale || !mProject || mPieceRects.size() != mProject->placed.size())
        rebuildPieceRects();
    return pieceAtPixel(mPieceRects, p);
}

QString CProjectionDlg::handLabel() const {
    if (!mProject || mProject->selection.none())
        return {};
    const auto& drawings = mProject->drawings;
    const Selection& s = mProject->selection;
    // Casting to size_t turns negative indices into huge values, so one comparison per index
    // rejects them as well.
    if (size_t(s.drawing) >= drawings.size() || size_t(s.piece) >= drawings[s.drawing].counts.size())
        return {};
    const PieceCount& c = drawings[s.drawing].counts[s.piece];
    // The foot mode picks which pair of counts (right or left, completed and planned) goes into
    // the label.
    const bool right = c.footMode() == PieceCount::kFootModeRight;
    return QString::fromStdU32String(hoverLabel(fromNarrow(c.name()).toStdU32String(),
                                                 fromNarrow(c.sizeText()).toStdU32String(),
                                                 right ? c.rightCompleted() : c.leftCompleted(),
                                                 right ? c.rightPlanned() : c.leftPlanned()));
}

// A cheap fingerprint of a placed piece: its record, its total segment count and its first
// segment's end points. Moving or reshaping the piece changes the fingerprint in most cases.
CProjectionDlg::StaticStamp::Piece CProjectionDlg::stampOf(const PlacedPiece& piece) {
    StaticStamp::Piece stamp;
    stamp.record = piece.record;
    for (const LayerNode& l : piece.working.layers)
        for (const ContourNode& c : l.contours) {
            // The end points come from the first contour that has any segments.
            if (stamp.segmentCount == 0 && !c.segments.empty()) {
                const SegmentNode& f = c.segments.front();
                stamp.first[0] = f.x0();
                stamp.first[1] = f.y0();
                stamp.first[2] = f.x1();
                stamp.first[3] = f.y1();
            }
            stamp.segmentCount += c.segments.size();
        }
    return stamp;
}

CProjectionDlg::StaticStamp CProjectionDlg::stampOfScene() const {
    StaticStamp stamp;
    stamp.fillPart = mState.settings.fill_part != 0;
    if (mWorkspace) {
        stamp.movingGroup = mWorkspace->canvasMode() == CanvasMode::MovingGroup;
        stamp.selection = mWorkspace->selection();
    }
    // Copies of the fill tables, so any later growth or change makes the stamps differ.
    if (mFill) {
        stamp.fillMode = mFill->mode;
        stamp.fillSizes = mFill->sizes;
        stamp.fillNames = mFill->names;
    }
    if (mProject)
        stamp.leather = mProject->leather;
    stamp.zoneColors = mState.zoneColors;
    return stamp;
}

void CProjectionDlg::rebuildStatic(const QSize& size) {
    // Only pieces added at the end since the layer was drawn, with the same
    // selection, mode and fill tables: they are drawn over it, last, as a
    // full rebuild would draw them.
    StaticStamp now = stampOfScene();
    // first is the placed index from which pieces are drawn; 0 means a full redraw.
    size_t first = 0;
    // Incremental drawing needs a layer marked stale after a valid draw (state 1), the same image
    // size and an unchanged scene stamp. Example: the stamp holds 3 pieces and 5 are placed with
    // the first 3 equal, so first = 3 and only pieces 3 and 4 are drawn.
    if (mCacheState == 1 && !mCache.isNull() && mCacheSize == size && mProject &&
        now.fillPart == mStamp.fillPart && now.movingGroup == mStamp.movingGroup &&
        now.selection == mStamp.selection && now.fillMode == mStamp.fillMode &&
        now.fillSizes == mStamp.fillSizes && now.fillNames == mStamp.fillNames &&
        now.leather == mStamp.leather && now.zoneColors == mStamp.zoneColors &&
        mProject->placed.size() >= mStamp.pieces.size()) {
        first = mStamp.pieces.size();
        for (size_t i = 0; i < first; ++i)
            if (!(stampOf(mProject->placed[i]) == mStamp.pieces[i])) {
                first = 0;
                break;
            }
    }
    if (first == 0) {
        // The image is reallocated only after a reset (-1) or a size change; otherwise the
        // existing one is refilled with the background.
        if (mCacheState == -1 || mCache.isNull() || mCacheSize != size) {
            mCache = QImage(size, QImage::Format_RGB32);
            mCacheSize = size;
        }
        mCache.fill(qColorFromRgb(mMap.block().backgroundColor));
    }
    QPainter p(&mCache);
    ProjectorPainter painter(mMap);
    ProjectorScene scene{mProject, mWorkspace, mFill, mState.settings.fill_part != 0,
                         mState.settings.show_txt != 0};
    scene.zoneColors = &mState.zoneColors;
    // The frame and the hide lie under the pieces, so they are drawn only on a full redraw.
    if (first == 0) {
        painter.drawFrame(p);
        painter.drawLeather(p, scene);
    }
    painter.drawPlaced(p, scene, first);
    // State 0 means the layer is valid: paintInto reuses it until setCacheStale or a reset.
    mCacheState = 0;
    // The name table grows while drawing: the stamp is taken after it.
    mStamp = stampOfScene();
    // Every placed piece is stamped, including the ones drawn in earlier rebuilds, so the next
    // comparison sees the whole list.
    if (mProject)
        for (const PlacedPiece& piece : mProject->placed)
            mStamp.pieces.push_back(stampOf(piece));
    // Example: 5 placed with first = 3 gives 2; a full redraw gives 5.
    mLastDrawn = mProject ? mProject->placed.size() - first : 0;
}

void CProjectionDlg::paintInto(QPainter& p, const QRect& target) {
    const QSize size = target.size();
    if (size.isEmpty())
        return;
    // Both a fresh state (-1) and a stale one (1) rebuild before drawing.
    if (mCacheState != 0)
        rebuildStatic(size);
    const ProjectorCalibration& b = mMap.block();
    // Millimetres per pixel take the larger ratio so the work area fits both ways. Example: 1000
    // mm over 800 px is 1.25 and 600 mm over 600 px is 1.0, so the scale is 1.25.
    const double scale = std::max(b.workWidthMm / size.width(), b.workHeightMm / size.height());
    p.save();
    // When the window is not full width, only its right half receives the cached layer and the
    // overlay.
    if (!mFullWidth)
        p.setClipRect(QRect(size.width() / 2, 0, size.width() / 2, size.height()));
    p.drawImage(0, 0, mCache);

    ProjectorPainter painter(mMap);
    ProjectorScene scene{mProject, mWorkspace, mFill, mState.settings.fill_part != 0,
                         mState.settings.show_txt != 0};
    HandState hand;
    // The piece in hand is drawn only with a current piece, a hovered working piece and a known
    // pointer.
    if (mWorkspace && mWorkspace->hasCurrentPiece() && mWorkspace->hoverWorking() && mHavePointer) {
        // The merged piece is shown in preference to the working one when it exists.
        hand.piece = mWorkspace->hoverMerged() ? &*mWorkspace->hoverMerged() : &*mWorkspace->hoverWorking();
        double cx = 0, cy = 0;
        // The return value is ignored: a piece without segments is centred at (0,0).
        pieceCentre(*hand.piece, cx, cy);
        // The offset moves the piece's centre onto the pointer. Example: pointer (120,80) mm and
        // centre (20,30) give a drag of (100,50).
        hand.dragXMm = mPointerMm.x - cx;
        hand.dragYMm = mPointerMm.y - cy;
        hand.pointer = mPointer;
        hand.mmPerPx = scale;
        hand.label = handLabel();
        // The fill colour is looked up by the selected count's name and size text.
        if (mFill && mProject && !mProject->selection.none()) {
            const PieceCount& c = mProject->drawings[mProject->selection.drawing].counts[mProject->selection.piece];
            hand.fillColor = mFill->colorFor(narrowToUtf8(c.name()), narrowToUtf8(c.sizeText()));
        }
    }
    if (mWorkspace)
        painter.drawFillPreview(p, mWorkspace->fillPreview());
    painter.drawHand(p, scene, hand);
    // The zone being drawn runs from its draft points to the pointer, in the colour of its kind.
    if (mWorkspace && mWorkspace->leatherTool() == LeatherTool::DrawZone && mHavePointer) {
        const LeatherEditor& e = mWorkspace->leatherEditor();
        painter.drawZoneDraft(p, e.draft(), {mPointerMm.x, mPointerMm.y},
                              mState.zoneColors.of(e.draftKind()));
    }

    if (mWorkspace) {
        const CanvasProjectorConversion conv = conversion();
        const ProjectorPx a = conv.toProjector(mWorkspace->pressPoint().x, mWorkspace->pressPoint().y);
        const ProjectorPx c = conv.toProjector(mWorkspace->currentPoint().x, mWorkspace->currentPoint().y);
        p.setBrush(Qt::NoBrush);
        // The rubber band is drawn only when idle. Otherwise, with the left button held here, a
        // green line runs from the press point to the current point.
        if (mWorkspace->rubberBandActive() && mWorkspace->canvasMode() == CanvasMode::Idle) {
            p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
            p.drawRect(QRect(QPoint(a.x, a.y), QPoint(c.x, c.y)).normalized());
        } else if (mLeftDown) {
            p.setPen(QPen(QColor(0, 255, 0), 2));
            p.drawLine(a.x, a.y, c.x, c.y);
        }
    }
    // Restoring drops the half-width clip, so the status message is centred on the whole width.
    p.restore();

    if (!mStatus.isEmpty()) {
        QFont font("Arial");
        font.setPixelSize(32);
        font.setWeight(QFont::Normal);
        font.setStyleHint(QFont::SansSerif);
        p.setFont(font);
        p.setPen(QColor(0, 255, 0));
        const QFontMetrics fm(font);
        const int tw = fm.horizontalAdvance(mStatus);
        p.drawText(QRect((size.width() - tw) / 2, 280, tw, fm.height()), Qt::AlignCenter, mStatus);
        // mClearMessage is set by moves and the wheel. The message is then drawn once more and
        // cleared; setStatusMessage resets the flag so a new message is never lost.
        if (mClearMessage) {
            mStatus.clear();
            mClearMessage = false;
        }
    }
}

void CProjectionDlg::paintEvent(QPaintEvent*) {
    // Without projection the window paints nothing.
    if (!mState.machine.projectionAvailable)
        return;
    QPainter p(this);
    paintInto(p, rect());
}

QImage CProjectionDlg::grabFrame() {
    // A black image is returned when projection is unavailable.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (mState.machine.projectionAvailable) {
        QPainter p(&image);
        paintInto(p, rect());
    }
    return image;
}

// --- input ----------------------------------------------------------------

void CProjectionDlg::post(Input input, QPoint at, int wheelDelta) {
    // The point is stored at once, but delivery is queued, so the engine runs after this event
    // handler returns. The queued call is dropped if this window is destroyed first.
    mLastPoint = at;
    QMetaObject::invokeMethod(
        this, [this, input, at, wheelDelta] { deliver(input, at, wheelDelta); }, Qt::QueuedConnection);
}

void CProjectionDlg::deliver(Input input, QPoint at, int wheelDelta) {
    if (!mWorkspace)
        return;
    const CanvasProjectorConversion conv = conversion();
    // The projector point is converted to canvas pixels at delivery, with the view as it is then.
    const ProjectorPx c = conv.toCanvas(at.x(), at.y());
    const PointPx p{c.x, c.y};
    // Every forwarded call except the middle button ones is marked as coming from the projector.
    constexpr MouseSource kSource = MouseSource::Projector;
    switch (input) {
    case kLeftDown:
        mWorkspace->leftDown(p, kSource);
        break;
    case kLeftUp:
        mWorkspace->leftUp(p, kSource);
        break;
    case kRightDown:
        // Right down also passes the placed index under the projector point, or -1, taken from the
        // piece rectangles.
        mWorkspace->rightDown(p, kSource, pieceAt({at.x(), at.y()}));
        break;
    case kRightUp:
        mWorkspace->rightUp(p, kSource);
        break;
    case kMiddleDown:
        mWorkspace->middleDown(p);
        break;
    case kMiddleUp:
        mWorkspace->middleUp(p);
        break;
    case kMove:
        mWorkspace->mouseMove(p, kSource);
        // A move also updates the projector pointer, so the piece in hand follows it.
        setCanvasPointer(p);
        break;
    case kRightDoubleClick:
        mWorkspace->rightDoubleClick(p, kSource);
        break;
    case kLeftDoubleClick:
        mWorkspace->leftDoubleClick(p, kSource);
        break;
    case kWheel:
        mWorkspace->wheel(wheelDelta, p, kSource);
        break;
    }
    if (inputDelivered)
        inputDelivered();
}

void CProjectionDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint raw = event->position().toPoint();
    // Left and right buttons use the corrected point; the middle button uses the raw one.
    const QPoint corrected(raw.x() - mCorrection.x, raw.y() - mCorrection.y);
    // Ctrl + right click does nothing on the layout: it opens the menu.
    if (event->button() == Qt::RightButton && (event->modifiers() & Qt::ControlModifier)) {
        openContextMenu(event->globalPosition().toPoint());
        return;
    }
    switch (event->button()) {
    case Qt::LeftButton:
        // mLeftDown lets a release be forwarded only after a press seen here, and it shows the
        // green drag line.
        mLeftDown = true;
        post(kLeftDown, corrected);
        break;
    case Qt::RightButton:
        post(kRightDown, corrected);
        break;
    case Qt::MiddleButton:
        mMiddleDown = true;
        post(kMiddleDown, raw);
        break;
    default:
        break;
    }
}

void CProjectionDlg::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint raw = event->position().toPoint();
    const QPoint corrected(raw.x() - mCorrection.x, raw.y() - mCorrection.y);
    switch (event->button()) {
    case Qt::LeftButton:
        if (mLeftDown) {
            mLeftDown = false;
            post(kLeftUp, corrected);
        }
        break;
    case Qt::RightButton:
        post(kRightUp, corrected);
        break;
    case Qt::MiddleButton:
        mMiddleDown = false;
        post(kMiddleUp, raw);
        break;
    // The side buttons open panels by band: the top band opens the library and the bottom band
    // opens the export panel.
    case Qt::XButton1:
    case Qt::XButton2: {
        if (!mState.machine.projectionAvailable)
            break;
        const ProjectorCalibration& b = mMap.block();
        const int height = b.tileRows * b.tileHeight;
        // Example: 2 tile rows of 600 px give a height of 1200. y at or below kLibraryPanelHeight
        // opens the library; y at or above 1200 − kExportPanelHeight opens the export panel at x;
        // anything between does nothing.
        if (raw.y() <= kLibraryPanelHeight) {
            showLibraryPanel();
        } else if (raw.y() >= height - kExportPanelHeight) {
            const ScreenRect r = exportPanelAt(b, raw.x());
            mExport->setGeometry(r.left, r.top, r.width, r.height);
            mExport->show();
            mExport->raise();
        }
        break;
    }
    default:
        break;
    }
}

void CProjectionDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QPoint raw = event->position().toPoint();
        post(kRightDoubleClick, QPoint(raw.x() - mCorrection.x, raw.y() - mCorrection.y));
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const QPoint raw = event->position().toPoint();
        // A left double click counts as a press, so the following release is forwarded as left up.
        mLeftDown = true;
        post(kLeftDoubleClick, QPoint(raw.x() - mCorrection.x, raw.y() - mCorrection.y));
        return;
    }
    // Double clicks of other buttons are handled as presses.
    mousePressEvent(event);
}

void CProjectionDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint raw = event->position().toPoint();
    const ProjectorCalibration& b = mMap.block();
    // Each panel hides as soon as the pointer leaves its band.
    if (raw.y() > kLibraryHideBelowY && mLibrary->isVisible())
        mLibrary->hide();
    if (raw.y() < b.tileRows * b.tileHeight - kExportPanelHeight && mExport->isVisible())
        mExport->hide();
    // The correction is recomputed from the previous one, and only with two or more tile columns.
    if (b.tileColumns >= 2)
        mCorrection = plaquet::pointerCorrection(mMap, conversion(), {raw.x(), raw.y()}, mCorrection);
    mPointerMoved = true;
    // The status message is cleared after the next paint shows it.
    mClearMessage = true;
    post(kMove, QPoint(raw.x() - mCorrection.x, raw.y() - mCorrection.y));
}

void CProjectionDlg::wheelEvent(QWheelEvent* event) {
    // Shift + wheel is not forwarded.
    if (event->modifiers() & Qt::ShiftModifier)
        return;
    mClearMessage = true;
    // The wheel uses the uncorrected position and the vertical angle delta.
    post(kWheel, event->position().toPoint(), event->angleDelta().y());
}

void CProjectionDlg::keyPressEvent(QKeyEvent* event) {
    std::optional<WorkspaceKey> key;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return; // the window never closes by key
    case Qt::Key_Menu:
        // The menu opens at the cursor when it is over this window, otherwise 20 px in from its
        // top-left corner.
        openContextMenu(rect().contains(mapFromGlobal(QCursor::pos())) ? QCursor::pos()
                                                                        : mapToGlobal(QPoint(20, 20)));
        return;
    case Qt::Key_Shift:
        key = WorkspaceKey::Shift;
        break;
    case Qt::Key_Control:
        key = WorkspaceKey::Control;
        break;
    case Qt::Key_Space:
        key = WorkspaceKey::Space;
        break;
    case Qt::Key_Left:
        key = WorkspaceKey::Left;
        break;
    case Qt::Key_Right:
        key = WorkspaceKey::Right;
        break;
    case Qt::Key_Up:
        key = WorkspaceKey::Up;
        break;
    case Qt::Key_Down:
        key = WorkspaceKey::Down;
        break;
    case Qt::Key_Z:
        key = WorkspaceKey::Z;
        break;
    default:
        break;
    }
    // Keys are forwarded only when one maps to a workspace key and an engine is attached.
    if (key && mWorkspace) {
        mWorkspace->keyDown(*key);
        if (inputDelivered)
            inputDelivered();
    }
    // The base handler ignores the event, so it propagates to the parent.
    QWidget::keyPressEvent(event);
}

void CProjectionDlg::keyReleaseEvent(QKeyEvent* event) {
    // Only Shift and Control releases reach the engine.
    if (mWorkspace && (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control))
        mWorkspace->keyUp(event->key() == Qt::Key_Shift ? WorkspaceKey::Shift : WorkspaceKey::Control);
    QWidget::keyReleaseEvent(event);
}

} // namespace plaquet
