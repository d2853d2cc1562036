// Pieces to pixels: every end point goes through the view's truncating
// conversion, runs of points that land on the same pixel collapse to one, and
// each contour is drawn as polylines, so a small piece of many segments costs
// little more than its pixels.
#include "workspace/ui/PieceDrawing.h"

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace plaquet {

PieceBox pieceBox(const PieceNode& piece) {
    PieceBox b;
    auto add = [&](double x, double y) {
        if (b.empty) {
            b.minX = b.maxX = x;
            b.minY = b.maxY = y;
            b.empty = false;
            return;
        }
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
    };
    for (const LayerNode& layer : piece.layers)
        for (const ContourNode& contour : layer.contours)
            for (const SegmentNode& s : contour.segments) {
                add(s.x0(), s.y0());
                add(s.x1(), s.y1());
            }
    return b;
}

namespace {

using Polyline = QVarLengthArray<QPoint, 256>;

void append(Polyline& line, QPoint p) {
    if (line.isEmpty() || line.back() != p)
        line.append(p);
}

void flush(QPainter& painter, Polyline& line) {
    if (line.size() == 1)
        painter.drawPoint(line[0]);
    else if (line.size() > 1)
        painter.drawPolyline(line.constData(), static_cast<int>(line.size()));
    line.clear();
}

// Curves are flattened in pixels, finely enough that no chord is longer than
// a few pixels at the current zoom.
void appendBezier(Polyline& line, const CanvasView& view, double dx, double dy,
                  const SegmentNode& a, const SegmentNode& b) {
    double px[4] = {a.x0() + dx, a.x1() + dx, b.x0() + dx, b.x1() + dx};
    double py[4] = {a.y0() + dy, a.y1() + dy, b.y0() + dy, b.y1() + dy};
    double lengthMm = 0;
    for (int i = 0; i < 3; ++i)
        lengthMm += std::hypot(px[i + 1] - px[i], py[i + 1] - py[i]);
    double lengthPx = lengthMm / view.mmPerPixel;
    int steps = std::clamp(static_cast<int>(lengthPx / 4), 2, 256);
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps, u = 1 - t;
        double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        double x = w0 * px[0] + w1 * px[1] + w2 * px[2] + w3 * px[3];
        double y = w0 * py[0] + w1 * py[1] + w2 * py[2] + w3 * py[3];
        append(line, QPoint(view.pxX(x), view.pxY(y)));
    }
}

} // namespace

void drawPiece(QPainter& painter, const PieceNode& piece, const CanvasView& view, double dxMm,
               double dyMm, int penWidth, QColor override) {
    Polyline line;
    for (const LayerNode& layer : piece.layers) {
        QColor color = override.isValid() ? override : colorFromRgb(layer.color());
        QPen pen(color, std::max(penWidth, 1));
        pen.setCosmetic(true);
        painter.setPen(pen);
        for (const ContourNode& contour : layer.contours) {
            const auto& segs = contour.segments;
            // A segment usually starts where the last one ended: its start
            // pixel is known then, and converting it again would cost as
            // much as the end.
            double lastX = 0, lastY = 0;
            bool joined = false;
            for (size_t i = 0; i < segs.size(); ++i) {
                const SegmentNode& s = segs[i];
                const double x0 = s.x0(), y0 = s.y0();
                if (!(joined && x0 == lastX && y0 == lastY)) {
                    QPoint start(view.pxX(x0 + dxMm), view.pxY(y0 + dyMm));
                    if (!line.isEmpty() && line.back() != start)
                        flush(painter, line); // a gap: start a new polyline
                    append(line, start);
                }
                if (s.kind() == SegmentNode::kCurveStart && i + 1 < segs.size() &&
                    segs[i + 1].kind() == SegmentNode::kCurveEnd) {
                    appendBezier(line, view, dxMm, dyMm, s, segs[i + 1]);
                    lastX = segs[i + 1].x1();
                    lastY = segs[i + 1].y1();
                    joined = true;
                    ++i;
                    continue;
                }
                lastX = s.x1();
                lastY = s.y1();
                joined = true;
                append(line, QPoint(view.pxX(lastX + dxMm), view.pxY(lastY + dyMm)));
            }
            flush(painter, line);
        }
    }
}

QString countsText(const PieceCount& c, const QString& gap) {
    QString left = QStringLiteral("%1/%2").arg(c.leftCompleted()).arg(c.leftPlanned());
    if (c.footMode() == PieceCount::kFootModeOff)
        return left;
    return left + gap + QStringLiteral("%1/%2").arg(c.rightCompleted()).arg(c.rightPlanned());
}

void drawThumbnail(QPainter& painter, const PieceNode& piece, const QRect& cell) {
    PieceBox box = pieceBox(piece);
    if (box.empty)
        return;
    CanvasView thumb;
    double extent = std::max(box.width(), box.height());
    thumb.mmPerPixel = extent > 0 ? extent / std::min(cell.width(), cell.height()) : 1;
    double padX = (cell.width() - box.width() / thumb.mmPerPixel) / 2;
    double padY = (cell.height() - box.height() / thumb.mmPerPixel) / 2;
    thumb.originX = box.minX - (cell.left() + padX) * thumb.mmPerPixel;
    thumb.originY = box.minY - (cell.top() + padY) * thumb.mmPerPixel;
    painter.save();
    painter.setClipRect(cell);
    drawPiece(painter, piece, thumb);
    painter.restore();
}

} // namespace plaquet
