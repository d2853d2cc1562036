// Canvas painting: a cached static layer (photograph, frame, grid, placed
// pieces) rebuilt only when dirty, with the hover piece, its label, the drag
// line and the overlay message drawn over it at every paint. Mouse moves only
// record the position; a 33 ms timer repaints when the mouse has moved.
#include "workspace/ui/CITSViewDlg.h"

#include "app/core/AppState.h"
#include "model/Project.h"
#include "model/RingOperations.h"
#include "platform/TextCodec.h"
#include "platform/qt/TextIds.h"
#include "workspace/core/LibraryLabel.h"
#include "workspace/ui/PieceDrawing.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

namespace plaquet {

namespace {

const QColor kAreaFill(249, 249, 249);
const QColor kGridColor(240, 240, 240);
const QColor kDragLine(0, 255, 0);
const QColor kOverlayColor(0, 255, 0);

QString fromNarrow(const std::string& narrow) {
    return QString::fromStdString(narrowToUtf8(narrow));
}

} // namespace

CITSViewDlg::CITSViewDlg(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus); // keys reach the canvas through the main window

    // Menu 137 without its fourth item: re-place, copy, delete.
    mMenu = new QMenu(this);
    const std::pair<int, const char*> items[] = {
        {32772, "重排裁片"}, {32774, "复制裁片"}, {32776, "删除裁片"}};
    for (auto [id, fallback] : items) {
        QAction* a = mMenu->addAction(QString::fromUtf8(fallback));
        a->setData(id);
        a->setEnabled(false); // the group commands come with the layout engine
    }

    mTimer = new QTimer(this);
    mTimer->setInterval(kRepaintMs);
    connect(mTimer, &QTimer::timeout, this, &CITSViewDlg::repaintTick);
    mTimer->start();
}

CITSViewDlg::~CITSViewDlg() = default;

void CITSViewDlg::setProject(Project* project) {
    mProject = project;
    rebuildHover();
    redrawAll();
}

double CITSViewDlg::machineWidthMm() const {
    double w = appState().machine.workWidthMm();
    return w > 0 ? w : 1200;
}

double CITSViewDlg::machineHeightMm() const {
    double h = appState().machine.workHeightMm();
    return h > 0 ? h : 900;
}

void CITSViewDlg::SetPhoto(const QString& path, double xMm, double yMm, double widthMm,
                           double heightMm) {
    if (!QFileInfo(path).isFile())
        return;
    mPhotoPath = path;
    mPhotoX = xMm;
    mPhotoY = yMm;
    mPhotoWidth = widthMm;
    mPhotoHeight = heightMm;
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
    mLayerDirty = dirty;
}

void CITSViewDlg::redrawAll() {
    if (mLayerDirty == 0)
        mLayerDirty = 1;
    update();
    emit libraryRedrawRequested();
}

void CITSViewDlg::setOverlayMessage(const QString& text) {
    mOverlay = text;
    update();
}

void CITSViewDlg::rebuildHover() {
    mHover.reset();
    if (!mProject || mProject->selection.none())
        return;
    const auto& drawings = mProject->drawings;
    int d = mProject->selection.drawing, p = mProject->selection.piece;
    if (d >= static_cast<int>(drawings.size()))
        return;
    const DrawingRecord& drawing = drawings[d];
    if (p >= static_cast<int>(drawing.workingPieces.size()) ||
        p >= static_cast<int>(drawing.counts.size()))
        return;
    const MergedCopy* merged = drawing.mergedCopyOf(static_cast<size_t>(p));
    PieceNode piece = merged ? merged->copy : drawing.workingPieces[p];
    Bounds b = pieceBounds(piece);
    if (b.empty)
        return;
    scaleOffset(piece.layers, 1, 1, -b.minX, -b.minY);
    mHoverWidthMm = b.maxX - b.minX;
    mHoverHeightMm = b.maxY - b.minY;
    // Right-foot pieces are the mirror images of the left ones.
    if (drawing.counts[p].footMode() == PieceCount::kFootModeRight)
        scaleOffset(piece.layers, -1, 1, mHoverWidthMm, 0);
    mHover = std::move(piece);
}

void CITSViewDlg::clearAll() {
    if (mProject)
        mProject->reset();
    mHover.reset();
    mPhotoState = 0;
    mPhotoPath.clear();
    mPhoto = QImage();
    mLayerDirty = 1;
    update();
    emit libraryRedrawRequested();
}

void CITSViewDlg::repaintTick() {
    if (mMouse == mMouseAtLastTick) {
        mRedrawTarget = kRedrawNone;
        return;
    }
    if (mRedrawTarget & kRedrawCanvas)
        update();
    mRedrawTarget = kRedrawNone;
    mMouseAtLastTick = mMouse;
}

void CITSViewDlg::loadPhotoIfPending() {
    if (mPhotoState == 2)
        mPhoto = QImage();
    if (mPhotoState == 2 || mPhotoState == 3) {
        QImage image;
        // The calibration hands over Windows bitmaps; anything else is refused.
        if (image.load(mPhotoPath, "BMP")) {
            mPhoto = std::move(image);
            mPhotoState = 1;
        } else {
            mPhotoState = 0;
        }
    }
}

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
    int left = v.pxX(0), top = v.pxY(0), right = v.pxX(machineW), bottom = v.pxY(machineH) - 1;
    if (mPhotoState != 1 && right - left > 1 && bottom - top > 1)
        painter.fillRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1)),
                         kAreaFill);
    painter.setPen(QPen(Qt::black, 1));
    const QPoint frame[] = {
        {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    painter.drawPolyline(frame, 5);

    if (appState().settings.show_grid) {
        painter.setPen(QPen(kGridColor, 1));
        for (double y : gridLinePositions(machineH))
            painter.drawLine(left + 1, v.pxY(y), right - 1, v.pxY(y));
        for (double x : gridLinePositions(machineW))
            painter.drawLine(v.pxX(x), top + 1, v.pxX(x), bottom - 1);
    }

    if (mProject)
        for (const PlacedPiece& placed : mProject->placed)
            drawPiece(painter, placed.full, v);
}

void CITSViewDlg::rebuildStaticLayer(const QSize& size, qreal dpr) {
    QSize pixels = size * dpr;
    if (mLayerDirty == -1 || mCache.isNull() || mCacheSize != size) {
        mCache = QImage(pixels, QImage::Format_RGB32);
        mCache.setDevicePixelRatio(dpr);
        mCacheSize = size;
    }
    mCache.fill(Qt::white);
    QPainter painter(&mCache);
    drawStaticLayer(painter);
    mLayerDirty = 0;
}

QString CITSViewDlg::hoverText() const {
    if (!mProject || mProject->selection.none())
        return {};
    const auto& drawing = mProject->drawings[mProject->selection.drawing];
    const PieceCount& c = drawing.counts[mProject->selection.piece];
    bool right = c.footMode() == PieceCount::kFootModeRight;
    std::u32string label = hoverLabel(
        fromNarrow(c.name()).toStdU32String(), fromNarrow(c.sizeText()).toStdU32String(),
        right ? c.rightCompleted() : c.leftCompleted(), right ? c.rightPlanned() : c.leftPlanned());
    return QString::fromStdU32String(label);
}

void CITSViewDlg::drawDynamic(QPainter& painter) {
    if (!mMouseMoved || !mMouseOver)
        return;
    const CanvasView& v = mView;
    if (mHover) {
        double dx = v.mmX(mMouse.x()) - mHoverWidthMm / 2;
        double dy = v.mmY(mMouse.y()) - mHoverHeightMm / 2;
        drawPiece(painter, *mHover, v, dx, dy);
        if (appState().settings.show_txt) {
            QString text = hoverText();
            QFontMetrics fm = painter.fontMetrics();
            int w = fm.horizontalAdvance(text);
            int bottom = mMouse.y() - static_cast<int>(mHoverHeightMm / v.mmPerPixel / 2);
            QRect box(mMouse.x() - w / 2, bottom - fm.height(), w, fm.height());
            painter.fillRect(box, Qt::white);
            painter.setPen(Qt::black);
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }
    if (mLeftDown) {
        painter.setPen(QPen(kDragLine, 2));
        painter.drawLine(mPressPoint, mMouse);
    }
}

void CITSViewDlg::paintEvent(QPaintEvent*) {
    ++mPaintCount;
    mView.setClientSize(width(), height());
    if (mView.applyPendingFit(machineWidthMm(), machineHeightMm()) && mLayerDirty == 0)
        mLayerDirty = 1;
    loadPhotoIfPending();
    if (mLayerDirty != 0)
        rebuildStaticLayer(size(), devicePixelRatioF());

    QPainter painter(this);
    painter.drawImage(0, 0, mCache);
    drawDynamic(painter);

    if (!mOverlay.isEmpty()) {
        QFont font("Arial");
        font.setPixelSize(48);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(kOverlayColor);
        QFontMetrics fm(font);
        painter.drawText(QRect(0, 10, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                         mOverlay);
        mOverlay.clear();
    }
}

void CITSViewDlg::mouseMoveEvent(QMouseEvent* event) {
    mMouse = event->position().toPoint();
    mMouseMoved = true;
    mMouseOver = true;
    mRedrawTarget = kRedrawBoth;
}

void CITSViewDlg::leaveEvent(QEvent*) {
    mMouseOver = false;
    update();
}

void CITSViewDlg::mousePressEvent(QMouseEvent* event) {
    mMouse = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        mLeftDown = true;
        mPressPoint = mMouse;
    }
}

void CITSViewDlg::mouseReleaseEvent(QMouseEvent* event) {
    mMouse = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        mLeftDown = false;
        update();
    } else if (event->button() == Qt::RightButton && (event->modifiers() & Qt::ShiftModifier)) {
        requestFit(); // Shift + right click: the whole working area again
    }
}

void CITSViewDlg::wheelEvent(QWheelEvent* event) {
    int delta = event->angleDelta().y();
    bool shift = event->modifiers() & Qt::ShiftModifier;
    // Without a piece to turn the wheel zooms as well.
    if (shift || !mHover) {
        mView.zoomAt(
            {static_cast<int>(event->position().x()), static_cast<int>(event->position().y())},
            delta);
        mLayerDirty = 1;
        update();
    }
    event->accept();
}

} // namespace plaquet
