// Canvas drawing of the hide and zones.
#include "workspace/ui/LeatherDrawing.h"

#include "projection/ui/ProjectorPainter.h"
#include "workspace/core/LayoutWorkspace.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace plaquet {

namespace {

// Millimetres to pixels: with originX 100 and 0.5 mm per pixel, x = 150 mm lands at (150 - 100) /
// 0.5 = 100 pixels.
QPolygonF polygonOf(const RingMm& ring, const CanvasView& v) {
    QPolygonF poly;
    poly.reserve(qsizetype(ring.size()));
    for (const PointMm& p : ring)
        poly << QPointF((p.x - v.originX) / v.mmPerPixel, (p.y - v.originY) / v.mmPerPixel);
    return poly;
}

// Outline and each hole are drawn as separate unfilled polygons with the same pen.
void drawHideRings(QPainter& painter, const Hide& hide, const CanvasView& v, const QPen& pen) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(polygonOf(hide.outline, v));
    for (const RingMm& h : hide.holes)
        painter.drawPolygon(polygonOf(h, v));
}

} // namespace

void drawLeather(QPainter& painter, const LeatherHide& leather, const CanvasView& v,
                 const ZoneColors& colours) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty hide draws nothing; zones are drawn whether or not a hide exists.
    if (!leather.hide.empty())
        drawHideRings(painter, leather.hide, v, QPen(qColorFromRgb(colours.hide), 2));
    for (const Zone& z : leather.zones) {
        // A zone with fewer than 3 points has no area to draw and is skipped.
        if (z.outline.size() < 3)
            continue;
        const QColor c = qColorFromRgb(colours.of(z.kind));
        painter.setPen(QPen(c, 2));
        // Hatched, so the photograph stays visible through the zone.
        painter.setBrush(QBrush(c, z.kind == ZoneKind::Defect ? Qt::DiagCrossPattern : Qt::BDiagPattern));
        // Odd-even fill leaves the inside of any self-overlap of the outline unhatched.
        painter.drawPolygon(polygonOf(z.outline, v), Qt::OddEvenFill);
    }
    painter.restore();
}

void drawHideCandidate(QPainter& painter, const Hide& hide, const CanvasView& v,
                       const ZoneColors& colours) {
    // The candidate hide is drawn like a hide outline, but dashed.
    if (hide.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawHideRings(painter, hide, v, QPen(qColorFromRgb(colours.hide), 2, Qt::DashLine));
    painter.restore();
}

void drawLeatherEditing(QPainter& painter, const LayoutWorkspace& w, const CanvasView& v,
                        QPoint mouse, const ZoneColors& colours) {
    const LeatherEditor& e = w.leatherEditor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (w.leatherTool()) {
    case LeatherTool::DrawZone:
        // The open draft is drawn as a dashed polyline with a rubber-band segment to the mouse, in
        // the colour of the kind being drawn. It is never closed.
        if (!e.draft().empty()) {
            QPolygonF line = polygonOf(e.draft(), v);
            line << QPointF(mouse);
            painter.setPen(QPen(qColorFromRgb(colours.of(e.draftKind())), 2, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(line);
        }
        break;
    case LeatherTool::Outline: {
        painter.setPen(QPen(qColorFromRgb(colours.hide), 1));
        painter.setBrush(Qt::white);
        const auto& hide = w.leatherEditorLeather().hide;
        auto dots = [&](const RingMm& ring) {
            // Each vertex of the outline and holes gets a white 5 x 5 square centred on it.
            for (const QPointF& p : polygonOf(ring, v))
                painter.drawRect(QRectF(p.x() - 2.5, p.y() - 2.5, 5, 5));
        };
        if (!hide.empty()) {
            dots(hide.outline);
            for (const RingMm& h : hide.holes)
                dots(h);
        }
        break;
    }
    case LeatherTool::SelectZone: {
        const auto& zones = w.leatherEditorLeather().zones;
        // A selected zone of -1, or one past the end of the zones, draws nothing; otherwise its
        // outline gets a thick dashed orange ring.
        if (w.selectedZone() >= 0 && size_t(w.selectedZone()) < zones.size()) {
            painter.setPen(QPen(QColor(251, 116, 14), 4, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(polygonOf(zones[size_t(w.selectedZone())].outline, v));
        }
        break;
    }
    case LeatherTool::None:
        break;
    }
    painter.restore();
}

} // namespace plaquet
