// Painting and mouse input of the size-mark pane.
#include "sizemarks/ui/CSizeMarkViewDlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace plaquet {

namespace {

// Same unpacking as the editor dialog: red in the low byte.
QColor fromRgb(uint32_t rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// A CurveStart followed directly by a CurveEnd becomes one cubic: it starts at the start's first
// point, uses the start's second point and the end's first point as controls, and ends at the
// end's second point. Every other segment, including an unpaired CurveStart, is a straight line.
// Each piece starts with its own moveTo, so the path is never closed.
QPainterPath pathOf(const ContourNode& c, const SizeMarkTransform& t) {
    QPainterPath path;
    auto pt = [&](double x, double y) { return QPointF(t.toPixelX(x), t.toPixelY(y)); };
    const auto& segs = c.segments;
    for (size_t i = 0; i < segs.size(); ++i) {
        const SegmentNode& s = segs[i];
        if (s.kind() == SegmentNode::kCurveStart && i + 1 < segs.size() &&
            segs[i + 1].kind() == SegmentNode::kCurveEnd) {
            const SegmentNode& e = segs[i + 1];
            path.moveTo(pt(s.x0(), s.y0()));
            path.cubicTo(pt(s.x1(), s.y1()), pt(e.x0(), e.y0()), pt(e.x1(), e.y1()));
            ++i;
        } else {
            path.moveTo(pt(s.x0(), s.y0()));
            path.lineTo(pt(s.x1(), s.y1()));
        }
    }
    return path;
}

} // namespace

CSizeMarkViewDlg::CSizeMarkViewDlg(SizeMarkView& view, QWidget* parent)
    : QWidget(parent), mView(view) {
    setObjectName("136");
    setAttribute(Qt::WA_OpaquePaintEvent); // no background erasing
    setMouseTracking(true);
    // The pane takes focus only when clicked.
    setFocusPolicy(Qt::ClickFocus);
}

void CSizeMarkViewDlg::resizeEvent(QResizeEvent*) {
    // Keeps the view's client size in step so its transform follows the widget.
    mView.setClientSize(width(), height());
}

void CSizeMarkViewDlg::paintEvent(QPaintEvent*) {
    // The client size and any pending fit are applied before the transform is read, so the first
    // paint uses the fitted view.
    mView.setClientSize(width(), height());
    mView.fitIfPending();
    const SizeMarkTransform& t = mView.transform();
    QPainter p(this); // Qt widgets paint into a back buffer: no flicker
    p.fillRect(rect(), Qt::white);
    // Each layer is drawn 1 px in its own colour. The selection is then drawn over it, 2 px in
    // orange.
    for (const LayerNode& layer : mView.piece().layers) {
        p.setPen(QPen(fromRgb(layer.color()), 1));
        for (const ContourNode& c : layer.contours)
            p.drawPath(pathOf(c, t));
    }
    p.setPen(QPen(QColor(251, 116, 14), 2));
    for (const ContourRef& r : mView.selection())
        p.drawPath(pathOf(mView.piece().layers[r.layer].contours[r.contour], t));

    // In node mode, each node of the selected contours gets a circle. Only the contour's first
    // circle is filled green.
    if (mView.mode() == SizeMarkView::Mode::Node) {
        p.setPen(QPen(Qt::black, 1));
        for (const ContourRef& r : mView.selection()) {
            const ContourNode& c = mView.piece().layers[r.layer].contours[r.contour];
            bool first = true;
            auto circle = [&](double x, double y) {
                p.setBrush(first ? QBrush(QColor(0, 255, 0)) : Qt::NoBrush);
                first = false;
                p.drawEllipse(QPoint(t.toPixelX(x), t.toPixelY(y)), 4, 4);
            };
            for (const SegmentNode& s : c.segments) {
                if (s.kind() == SegmentNode::kCurveStart)
                    circle(s.x0(), s.y0());
                else if (s.kind() == SegmentNode::kCurveEnd)
                    circle(s.x1(), s.y1());
                else {
                    circle(s.x0(), s.y0());
                    circle(s.x1(), s.y1());
                }
            }
        }
        if (const auto& edit = mView.nodeEdit()) {
            const ContourNode& c =
                mView.piece().layers[edit->contour.layer].contours[edit->contour.contour];
            size_t n = c.segments.size();
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.setBrush(QColor(255, 0, 0));
            // The edited segment and its two neighbours wrap around the contour. For segment 0 of
            // 5, they are 4, 0 and 1.
            for (size_t k : {(edit->segment + n - 1) % n, edit->segment, (edit->segment + 1) % n}) {
                const SegmentNode& s = c.segments[k];
                QPoint a(t.toPixelX(s.x0()), t.toPixelY(s.y0()));
                QPoint b(t.toPixelX(s.x1()), t.toPixelY(s.y1()));
                p.drawLine(a, b);
                p.drawRect(QRect(a - QPoint(4, 4), QSize(8, 8)));
                p.drawRect(QRect(b - QPoint(4, 4), QSize(8, 8)));
            }
        }
    }
    // A rubber band from the press point to the pointer, shown while pressed, except during a node
    // edit.
    if (mView.pressed() && !mView.nodeEdit()) {
        p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(mView.pressX(), mView.pressY()),
                         QPoint(mView.currentX(), mView.currentY()))
                       .normalized());
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 255));
    // Selected nodes are painted last, so they stay on top of everything else.
    for (const SizeMarkView::SelectedNode& n : mView.selectedNodes())
        p.drawEllipse(QPoint(t.toPixelX(n.xMm), t.toPixelY(n.yMm)), 4, 4);
}

void CSizeMarkViewDlg::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts an action, after any pending fit so the press maps through the
    // fitted transform.
    if (event->button() != Qt::LeftButton)
        return;
    mView.fitIfPending();
    mView.press(event->position().toPoint().x(), event->position().toPoint().y());
    update();
}

void CSizeMarkViewDlg::mouseMoveEvent(QMouseEvent* event) {
    // Every move reaches the view, since mouse tracking is on. The pane repaints only while a
    // button is held.
    mView.move(event->position().toPoint().x(), event->position().toPoint().y());
    if (mView.pressed())
        update();
}

void CSizeMarkViewDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Emitted before release so the dialog's handler can set the mark source first. This works
    // because the signal is delivered synchronously through a direct connection.
    if (mView.mode() == SizeMarkView::Mode::SizeMark)
        emit aboutToMark();
    Qt::KeyboardModifiers mods = event->modifiers();
    SizeMarkView::MarkOutcome r =
        mView.release(event->position().toPoint().x(), event->position().toPoint().y(),
                      mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
    update();
    // Only these four refusals produce a message. Other outcomes without added marks pass
    // silently.
    if (r.added)
        emit marksAdded();
    else if (r.refusal == toothcode::Refusal::TooLong ||
             r.refusal == toothcode::Refusal::DoesNotFit ||
             r.refusal == toothcode::Refusal::BadPattern ||
             r.refusal == toothcode::Refusal::BadDimensions)
        emit marksRefused(QString::fromStdString(r.message));
}

void CSizeMarkViewDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    Qt::KeyboardModifiers mods = event->modifiers();
    mView.doubleClick(event->position().toPoint().x(), event->position().toPoint().y(),
                      mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
    update();
}

// Zooms about the pointer by the vertical wheel delta.
void CSizeMarkViewDlg::wheelEvent(QWheelEvent* event) {
    QPoint at = event->position().toPoint();
    mView.zoom(at.x(), at.y(), event->angleDelta().y());
    update();
}

} // namespace plaquet
