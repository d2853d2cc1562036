// Walks a contour in millimetres through the grid mapping: segments are
// subdivided along their major axis, every sample is mapped, and the samples
// are handed on as strokes that break where a sample cannot be drawn or
// crosses into another projector tile.
#pragma once

#include "model/OutlineRecords.h"
#include "projection/core/ProjectorMap.h"

#include <cmath>

namespace plaquet {

/// Subdivision steps: pieces every 5 mm, the work-area frame every 0.5 mm.
inline constexpr double kPieceStepMm = 5.0;
inline constexpr double kFrameStepMm = 0.5;
/// Segments shorter than this in both axes contribute only their end point.
inline constexpr double kSubdivideMinMm = 0.5;

/// A sample is drawable when it mapped and x <= maxX and y <= maxY (no lower limit).
struct TraceLimits {
    int maxX = 0;
    int maxY = 0;

    /// The whole projector canvas: the work-area frame and the placed pieces.
    static TraceLimits wholeCanvas(const ProjectorCalibration& b) {
        return {b.tileColumns * b.tileWidth - 1, b.tileRows * b.tileHeight - 1};
    }
    /// The output range of this program: the piece in hand and the piece
    /// pixel rectangles.
    static TraceLimits outputRange(const ProjectorCalibration& b) {
        const int maxX = b.outputStartX <= 10 ? b.outputEndX - b.outputStartX - 1 : b.outputEndX - 1;
        return {maxX, b.outputEndY - b.outputStartY - 1};
    }
};

/// Traces one contour; `sink.point(ProjectorPx, bool newStroke)` receives
/// every drawable sample (newStroke when its predecessor was not drawable or
/// lies in another tile column or row) and `sink.gap()` every sample that is
/// not drawable. `extraXMm`/`extraYMm` shift the contour (the drag offset of
/// the piece in hand). Every segment is traced as the line from its start to
/// its end point; each segment's start is taken to be the previous end.
template <class Sink>
void traceContour(const ProjectorMap& map, const ContourNode& contour, double extraXMm, double extraYMm,
                  double stepMm, TraceLimits limits, Sink& sink) {
    if (contour.segments.empty())
        return;
    bool prevDrawable = false;
    int prevColumn = 0, prevRow = 0;
    ProjectorMap::Hint hint;
    auto sample = [&](double xMm, double yMm) {
        const auto p = map.mapWithOffsets(xMm + extraXMm, yMm + extraYMm, &hint);
        if (!p || p->x > limits.maxX || p->y > limits.maxY) {
            prevDrawable = false;
            sink.gap();
            return;
        }
        const int column = map.tileColumn(p->x);
        const int row = map.tileRow(p->y);
        const bool newStroke = !prevDrawable || column != prevColumn || row != prevRow;
        prevDrawable = true;
        prevColumn = column;
        prevRow = row;
        sink.point(*p, newStroke);
    };
    const SegmentNode& first = contour.segments.front();
    sample(first.x0(), first.y0());
    // A segment record fills a cache line and a layout's segments do not fit
    // in the cache: the records ahead are asked for while this one is mapped.
    const SegmentNode* const end = contour.segments.data() + contour.segments.size();
    for (const SegmentNode* it = contour.segments.data(); it != end; ++it) {
        if (end - it > 16)
            __builtin_prefetch(it + 16);
        const SegmentNode& s = *it;
        const double sx = s.x0(), sy = s.y0(), ex = s.x1(), ey = s.y1();
        const double dx = ex - sx, dy = ey - sy;
        const double adx = std::fabs(dx), ady = std::fabs(dy);
        if (adx >= kSubdivideMinMm || ady >= kSubdivideMinMm) {
            if (adx >= ady) {
                const double step = dx < 0 ? -stepMm : stepMm;
                for (int k = 1; k * stepMm <= adx; ++k) {
                    const double along = k * step;
                    sample(sx + along, sy + along * dy / dx);
                }
            } else {
                const double step = dy < 0 ? -stepMm : stepMm;
                for (int k = 1; k * stepMm <= ady; ++k) {
                    const double along = k * step;
                    sample(sx + along * dx / dy, sy + along);
                }
            }
        }
        sample(ex, ey);
    }
}

/// Traces every contour of every layer of a piece.
template <class Sink>
void tracePiece(const ProjectorMap& map, const PieceNode& piece, double extraXMm, double extraYMm,
                double stepMm, TraceLimits limits, Sink& sink) {
    for (const LayerNode& layer : piece.layers)
        for (const ContourNode& contour : layer.contours)
            traceContour(map, contour, extraXMm, extraYMm, stepMm, limits, sink);
}

/// The bounding box of the drawable samples; all 0 when there is none.
struct PixelBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;

    void point(ProjectorPx p, bool) {
        if (!any) {
            left = right = p.x;
            top = bottom = p.y;
            any = true;
            return;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    void gap() {}
    bool operator==(const PixelBounds&) const = default;
};

} // namespace plaquet
