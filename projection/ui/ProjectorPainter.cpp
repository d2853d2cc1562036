// Projector drawing: strokes from the contour tracer, fill batches, labels.
#include "projection/ui/ProjectorPainter.h"

#include "model/Project.h"
#include "platform/TextCodec.h"
#include "projection/core/ProjectorLayout.h"
#include "workspace/core/LayoutWorkspace.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

namespace plaquet {

namespace {

QPoint qp(ProjectorPx p) {
    return {p.x, p.y};
}

/// A solid pen; 1 px pens are cosmetic so that the raster engine draws
/// them directly instead of stroking them as outlines.
QPen solidPen(const QColor& color, int width) {
    QPen pen(color, width);
    pen.setCosmetic(width <= 1);
    return pen;
}

/// Qt's raster engine writes 1 px aliased strokes straight into an RGB32 or
/// premultiplied ARGB32 image only while a rectangular clip is set; without
/// one every pixel goes through the span blender, several times slower. The
/// clip set here is the whole device, so no pixel changes; the painter's
/// state is saved before and restored after, a clip the caller set (or set
/// and switched off) included. A clip in force stays as it is (and an outer
/// guard's serves the pieces drawn under it); a painter with a transform, and
/// images the fast path does not serve, are left alone.
class DeviceClip {
public:
    explicit DeviceClip(QPainter& p) : mPainter(p) {
        QPaintDevice* device = p.device();
        if (!device || p.hasClipping() || p.combinedTransform().type() != QTransform::TxNone)
            return;
        if (device->devType() == QInternal::Image) {
            const QImage::Format f = static_cast<QImage*>(device)->format();
            if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
                return;
        } else if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster) {
            return;
        }
        p.save();
        p.setClipRect(QRect(0, 0, device->width(), device->height()));
        mSet = true;
    }
    ~DeviceClip() {
        if (mSet)
            mPainter.restore();
    }
    DeviceClip(const DeviceClip&) = delete;
    DeviceClip& operator=(const DeviceClip&) = delete;

private:
    QPainter& mPainter;
    bool mSet = false;
};

/// Draws the traced strokes as polylines (a lone sample as a dot). A sample
/// on the pixel of its predecessor is written and then not counted rather
/// than branched over: whether the pixel repeats is known only when the
/// sample's mapping has finished, and a guess at it that goes wrong stalls
/// the mapping of the next samples.
struct StrokeSink {
    QPainter& painter;
    std::vector<QPoint>& pts;
    size_t count = 0;

    void flush() {
        if (count == 1)
            painter.drawPoint(pts[0]);
        else if (count > 1)
            painter.drawPolyline(pts.data(), int(count));
        count = 0;
    }
    void point(ProjectorPx p, bool newStroke) {
        if (count + 1 >= pts.size())
            pts.resize(2 * pts.size() + 256);
        if (newStroke || count == 0) {
            flush();
            pts[0] = qp(p);
            count = 1;
            return;
        }
        // A line to the same pixel adds nothing.
        const QPoint& last = pts[count - 1];
        pts[count] = qp(p);
        count += ((last.x() ^ p.x) | (last.y() ^ p.y)) != 0;
    }
    void gap() { flush(); }
};

uint32_t background(const ProjectorMap& map) {
    return map.block().backgroundColor & 0xffffff;
}

} // namespace

void ProjectorPainter::drawFrame(QPainter& p) const {
    const ProjectorCalibration& b = mMap.block();
    ContourNode frame;
    const double w = b.workWidthMm, h = b.workHeightMm;
    frame.segments = {SegmentNode::line(0, 0, w, 0), SegmentNode::line(w, 0, w, h), SegmentNode::line(w, h, 0, h),
                      SegmentNode::line(0, h, 0, 0)};
    p.setPen(QPen(QColor(0, 255, 0), 2));
    p.setBrush(Qt::NoBrush);
    StrokeSink sink{p, mPoints};
    traceContour(mMap, frame, 0, 0, kFrameStepMm, TraceLimits::wholeCanvas(b), sink);
    sink.flush();
}

namespace {

ContourNode contourOf(const RingMm& ring, bool closed) {
    ContourNode c;
    for (size_t i = 0; i + 1 < ring.size() + (closed ? 1 : 0); ++i) {
        const PointMm& a = ring[i];
        const PointMm& b = ring[(i + 1) % ring.size()];
        c.segments.push_back(SegmentNode::line(a.x, a.y, b.x, b.y));
    }
    return c;
}

} // namespace

void ProjectorPainter::drawLeather(QPainter& p, const ProjectorScene& scene) const {
    if (!scene.project || !scene.zoneColors)
        return;
    const LeatherHide& leather = scene.project->leather;
    const ZoneColors& colours = *scene.zoneColors;
    const TraceLimits limits = TraceLimits::wholeCanvas(mMap.block());
    const DeviceClip clip(p);
    StrokeSink sink{p, mPoints};
    p.setBrush(Qt::NoBrush);
    if (!leather.hide.empty()) {
        p.setPen(solidPen(qColorFromRgb(colours.hide), 2));
        traceContour(mMap, contourOf(leather.hide.outline, true), 0, 0, kPieceStepMm, limits, sink);
        sink.flush();
        for (const RingMm& h : leather.hide.holes) {
            traceContour(mMap, contourOf(h, true), 0, 0, kPieceStepMm, limits, sink);
            sink.flush();
        }
    }
    // Zones hatched with lines 10 mm apart: on the material the hatch is
    // what tells a zone from a piece.
    for (const Zone& z : leather.zones) {
        if (z.outline.size() < 3)
            continue;
        p.setPen(solidPen(qColorFromRgb(colours.of(z.kind)), 2));
        traceContour(mMap, contourOf(z.outline, true), 0, 0, kPieceStepMm, limits, sink);
        sink.flush();
        p.setPen(solidPen(qColorFromRgb(colours.of(z.kind)), 1));
        for (const auto& [a, b] : hatchSegments(z.outline, 10.0)) {
            traceContour(mMap, contourOf({a, b}, false), 0, 0, kPieceStepMm, limits, sink);
            sink.flush();
        }
    }
}

void ProjectorPainter::drawZoneDraft(QPainter& p, const RingMm& points, PointMm to, uint32_t rgb) const {
    if (points.empty())
        return;
    RingMm line = points;
    line.push_back(to);
    const DeviceClip clip(p);
    StrokeSink sink{p, mPoints};
    p.setPen(solidPen(qColorFromRgb(rgb), 2));
    p.setBrush(Qt::NoBrush);
    traceContour(mMap, contourOf(line, false), 0, 0, kPieceStepMm, TraceLimits::wholeCanvas(mMap.block()), sink);
    sink.flush();
}

void ProjectorPainter::drawOutline(QPainter& p, const PieceNode& piece, double dxMm, double dyMm,
                                   TraceLimits limits, int penWidth, const uint32_t* penOverride) const {
    const uint32_t bg = background(mMap);
    const DeviceClip clip(p);
    StrokeSink sink{p, mPoints};
    for (const LayerNode& layer : piece.layers) {
        const uint32_t rgb = penOverride ? *penOverride : layerPenColor(layer.color(), bg);
        p.setPen(solidPen(qColorFromRgb(rgb), penWidth));
        for (const ContourNode& contour : layer.contours) {
            traceContour(mMap, contour, dxMm, dyMm, kPieceStepMm, limits, sink);
            sink.flush();
        }
    }
}

void ProjectorPainter::drawFilled(QPainter& p, const PieceNode& piece, double dxMm, double dyMm,
                                  TraceLimits limits, uint32_t fillColor, int penWidth,
                                  const uint32_t* penOverride) const {
    const uint32_t bg = background(mMap);
    std::vector<FillBatch> batches;
    for (const LayerNode& layer : piece.layers) {
        FillRunCollector collector;
        for (const ContourNode& contour : layer.contours) {
            traceContour(mMap, contour, dxMm, dyMm, kPieceStepMm, limits, collector);
            collector.endContour();
        }
        if (collector.runs.empty())
            continue;
        FillBatch batch;
        batch.runs = std::move(collector.runs);
        batch.penColor = penOverride ? *penOverride : layerPenColor(layer.color(), bg);
        batch.penWidth = penWidth;
        batches.push_back(std::move(batch));
    }
    if (batches.empty())
        return;
    const DeviceClip clip(p);
    batches.front().fillColor = fillColor;
    // One brush of the first batch's colour for every run; the borders in
    // the default pen.
    p.setBrush(qColorFromRgb(batches.front().fillColor));
    p.setPen(solidPen(Qt::black, 1));
    for (const FillBatch& batch : batches)
        for (const PixelRun& run : batch.runs) {
            thinForFill(run, mThinned);
            mPoints.clear();
            for (ProjectorPx q : mThinned)
                mPoints.push_back(qp(q));
            p.drawPolygon(mPoints.data(), int(mPoints.size()), Qt::OddEvenFill);
        }
    p.setBrush(Qt::NoBrush);
    for (const FillBatch& batch : batches) {
        p.setPen(solidPen(qColorFromRgb(batch.penColor), batch.penWidth));
        for (const PixelRun& run : batch.runs) {
            mPoints.clear();
            for (ProjectorPx q : run)
                mPoints.push_back(qp(q));
            if (mPoints.size() == 1)
                p.drawPoint(mPoints[0]);
            else
                p.drawPolyline(mPoints.data(), int(mPoints.size()));
        }
    }
    mPoints.clear();
}

bool ProjectorPainter::fillFor(const ProjectorScene& scene, int drawing, int piece, uint32_t& color) {
    if (!scene.fillPart || !scene.fill || !scene.project)
        return false;
    const auto& drawings = scene.project->drawings;
    if (drawing < 0 || size_t(drawing) >= drawings.size() || piece < 0 ||
        size_t(piece) >= drawings[drawing].counts.size())
        return false;
    const PieceCount& c = drawings[drawing].counts[piece];
    const std::string name = narrowToUtf8(c.name());
    const std::string size = narrowToUtf8(c.sizeText());
    if (!scene.fill->enabledFor(name, size))
        return false;
    color = scene.fill->colorFor(name, size);
    return true;
}

void ProjectorPainter::drawPlaced(QPainter& p, const ProjectorScene& scene, size_t first) const {
    if (!scene.project)
        return;
    const PlacedLayout& placed = scene.project->placed;
    std::vector<char> selected(placed.size(), 0);
    bool moving = false;
    if (scene.workspace) {
        for (size_t i : scene.workspace->selection())
            if (i < selected.size())
                selected[i] = 1;
        moving = scene.workspace->canvasMode() == CanvasMode::MovingGroup;
    }
    const TraceLimits limits = TraceLimits::wholeCanvas(mMap.block());
    const DeviceClip clip(p);
    for (size_t i = first; i < placed.size(); ++i) {
        if (moving && selected[i])
            continue;
        const PlacedPiece& piece = placed[i];
        const uint32_t* pen = selected[i] ? &kSelectionPenRgb : nullptr;
        const int width = selected[i] ? 2 : 1;
        uint32_t color = 0;
        if (fillFor(scene, piece.record.drawingIndex(), piece.record.pieceIndex(), color))
            drawFilled(p, piece.working, 0, 0, limits, color, width, pen);
        else
            drawOutline(p, piece.working, 0, 0, limits, width, pen);
    }
}

void ProjectorPainter::drawFillPreview(QPainter& p, const std::vector<PlacedPiece>& pieces) const {
    if (pieces.empty())
        return;
    const TraceLimits limits = TraceLimits::outputRange(mMap.block());
    const DeviceClip clip(p);
    p.save();
    p.setOpacity(0.6);
    for (const PlacedPiece& piece : pieces)
        drawOutline(p, piece.working, 0, 0, limits, 2, &kFillPreviewRgb);
    p.restore();
}

void ProjectorPainter::drawHand(QPainter& p, const ProjectorScene& scene, const HandState& hand) const {
    const TraceLimits limits = TraceLimits::outputRange(mMap.block());
    const DeviceClip clip(p);
    const LayoutWorkspace* w = scene.workspace;
    if (w && w->canvasMode() == CanvasMode::MovingGroup && scene.project) {
        auto draw = [&](const PlacedPiece& piece) {
            uint32_t color = 0;
            if (fillFor(scene, piece.record.drawingIndex(), piece.record.pieceIndex(), color))
                drawFilled(p, piece.working, 0, 0, limits, color, 2, &kSelectionPenRgb);
            else
                drawOutline(p, piece.working, 0, 0, limits, 2, &kSelectionPenRgb);
        };
        if (w->groupMoveKind() == 1) {
            for (const PlacedPiece& copy : w->movingCopies())
                draw(copy);
        } else {
            for (size_t i : w->selection())
                if (i < scene.project->placed.size())
                    draw(scene.project->placed[i]);
        }
        return;
    }
    if (!hand.piece)
        return;
    if (scene.showText && !hand.label.isEmpty()) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool any = false;
        for (const LayerNode& l : hand.piece->layers)
            for (const ContourNode& c : l.contours)
                for (const SegmentNode& s : c.segments)
                    for (auto [x, y] : {std::pair{s.x0(), s.y0()}, std::pair{s.x1(), s.y1()}}) {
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
        const QFontMetrics fm = p.fontMetrics();
        const int tw = fm.horizontalAdvance(hand.label);
        const ProjectorPx at =
            handLabelPosition(maxX - minX, maxY - minY, hand.pointer, hand.mmPerPx, tw, fm.height());
        const QRect rect(at.x, at.y, tw, fm.height());
        // The label's background is the projection's own: white behind the
        // inverse of a black projection would hide the text.
        p.fillRect(rect, qColorFromRgb(background(mMap)));
        p.setPen(qColorFromRgb(inverseColor(background(mMap))));
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, hand.label);
    }
    if (scene.fillPart && scene.fill)
        drawFilled(p, *hand.piece, hand.dragXMm, hand.dragYMm, limits, hand.fillColor, 1, nullptr);
    else
        drawOutline(p, *hand.piece, hand.dragXMm, hand.dragYMm, limits, 1, nullptr);
}

} // namespace plaquet
