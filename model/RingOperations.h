// Operations on outline rings: removal, bounds, scale and offset, flattening
// of curves, closing of gaps, and removal of marking layers. Deep copy and
// freeing need no function: rings are values that own their records.
#pragma once

#include "model/OutlineRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plaquet {

/// The step value the layout flattens with.
constexpr double kLayoutFlattenStep = 2.0;
/// Ends closer than this (|dx| + |dy|) count as joined.
constexpr double kGapTolerance = 0.0001;
/// A contour whose last end lies within this (|dx| + |dy|) of its first start is closed.
constexpr double kNearClosedTolerance = 0.09;
/// Ordinals of the marker layers of a cutting layout read from a PLT file.
constexpr uint16_t kMarkingLayerA = 8;
constexpr uint16_t kMarkingLayerB = 9;

struct RemovedPiece {
    bool ringEmpty = false; ///< the ring holds no piece any more
    bool wasFirst = false;  ///< the removed piece was the ring's first
};
/// Removes piece `index` (out of range: nothing happens, both flags false).
RemovedPiece removePiece(PieceRing& ring, size_t index);

struct Bounds {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true; ///< no segment at all
    void add(double x, double y);
    void add(const Bounds& other);
};
/// The box a contour's segments draw: line ends, and for a curve pair (kind
/// 1 then 2) the curve's own extremes rather than its control points, which
/// may lie far outside the drawn curve.
Bounds segmentsBounds(const std::vector<SegmentNode>& segments);
/// Box over the drawn segments (segmentsBounds); stores each contour's own box
/// into its record (a contour without segments keeps its box).
Bounds layerBounds(std::vector<LayerNode>& layers);
Bounds pieceBounds(PieceNode& piece);

/// x becomes ox + sx * x and y becomes oy + sy * y at every segment end
/// point and every contour box.
void scaleOffset(std::vector<LayerNode>& layers, double sx, double sy, double ox, double oy);

/// Replaces every Bezier (kind 1 followed by kind 2) by line sections of the
/// curve sectioning (0.2 mm, `step`, 0.7 rad) and closes the gaps. A pair
/// whose control points coincide with its ends is a straight line and
/// becomes one section.
void flattenContour(ContourNode& contour, double step);
void flattenRing(PieceRing& ring, double step);
PieceNode flattenedCopy(const PieceNode& piece, double step);
PieceRing flattenedCopy(const PieceRing& ring, double step);
/// How many line sections the curves of `ring` become when flattened with
/// `step` (each curve pair of a contour that holds curves), worked out
/// without making them; counting stops once the count passes `stopAbove`,
/// so a hostile drawing costs little to weigh.
size_t curveSectionCount(const PieceRing& ring, double step, size_t stopAbove = SIZE_MAX);
/// The working copy the layout holds of `full`: curves flattened with the
/// layout step, white drawn black, and every contour's box taken from its
/// flattened segments (the curve's own box, which the copy starts with, can
/// reach past the sections). Placing, importing and opening a project all
/// make it this one way, so a reopened layout holds the same copies.
PieceNode workingCopy(const PieceNode& full);

/// Moves each segment's end onto the next segment's start where they differ
/// by more than kGapTolerance. The end of a curve's first half is a control
/// point and is left alone; the last end is joined to the first start only in
/// a closed contour, so open lines are never bent shut.
void closeGaps(ContourNode& contour);
/// Closes a contour of two or more segments whose last end lies within
/// kNearClosedTolerance of its first start; a contour of lines only then has
/// its gaps closed.
void closeNearClosed(ContourNode& contour);
void closeNearClosed(PieceRing& ring);

/// A piece made only of the two marking layers (8 and 9, either order).
bool isMarkingOnly(const PieceNode& piece);
/// A copy of `ring` without marking layer `ordinal`: a piece made only of the
/// two marking layers is dropped whole, every other piece loses its first
/// layer with that ordinal. `keptPieces` (when given) receives the indices in
/// `ring` of the pieces the copy keeps, in order.
PieceRing withoutMarkingLayer(const PieceRing& ring, uint16_t ordinal,
                              std::vector<size_t>* keptPieces = nullptr);

/// Colour 16777215 (white) becomes 0 (black) in every layer: white would not
/// show on the canvas.
void whiteToBlack(PieceRing& ring);
void whiteToBlack(PieceNode& piece);

} // namespace plaquet
