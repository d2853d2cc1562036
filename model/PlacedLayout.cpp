// The placed layout's entries.
#include "model/PlacedLayout.h"

#include "model/RingOperations.h"

namespace plaquet {

// The working copy is made from `full` before `full` is moved into the entry. Swapping these two
// steps would flatten a moved-from piece.
PlacedPiece PlacedPiece::make(PieceNode full, int32_t drawingIndex, int32_t pieceIndex,
                              int32_t foot) {
    PlacedPiece p;
    p.working = workingCopy(full);
    p.full = std::move(full);
    p.record.setDrawingIndex(drawingIndex);
    p.record.setPieceIndex(pieceIndex);
    p.record.setFoot(foot);
    p.updateBox();
    return p;
}

// pieceBounds also rewrites the box of each non-empty contour in the working copy, so this
// refreshes the contour boxes as well as the record's box.
void PlacedPiece::updateBox() {
    Bounds b = pieceBounds(working);
    record.setBox(b.minX, b.minY, b.maxX, b.maxY);
}

void PlacedPiece::rebuildWorking() {
    working = workingCopy(full);
    updateBox();
}

// With a scale of 1, scaleOffset only shifts the segments and contour boxes. The record's box is
// shifted by the same amounts rather than recomputed from the segments.
void PlacedPiece::moveBy(double dxMm, double dyMm) {
    scaleOffset(full.layers, 1, 1, dxMm, dyMm);
    scaleOffset(working.layers, 1, 1, dxMm, dyMm);
    record.setBox(record.minX() + dxMm, record.minY() + dyMm, record.maxX() + dxMm,
                  record.maxY() + dyMm);
}

bool PlacedLayout::remove(size_t i) {
    if (i >= mPieces.size())
        return false;
    mPieces.erase(mPieces.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

PieceRing PlacedLayout::fullRing() const {
    PieceRing ring;
    ring.reserve(mPieces.size());
    for (const auto& p : mPieces)
        ring.push_back(p.full);
    return ring;
}

PieceRing PlacedLayout::workingRing() const {
    PieceRing ring;
    ring.reserve(mPieces.size());
    for (const auto& p : mPieces)
        ring.push_back(p.working);
    return ring;
}

bool outsideWorkingArea(const PlacementRecord& record, double widthMm, double heightMm) {
    // For example, with a width of 500, a maxX of 500.005 counts as inside and 500.02 counts as
    // outside.
    constexpr double kToleranceMm = 0.01; // pieces slid onto the frame land within rounding
    // Written so that a NaN box counts as outside.
    return !(record.minX() >= -kToleranceMm && record.minY() >= -kToleranceMm &&
             record.maxX() <= widthMm + kToleranceMm && record.maxY() <= heightMm + kToleranceMm);
}

size_t countOutsideWorkingArea(const PlacedLayout& layout, double widthMm, double heightMm) {
    size_t n = 0;
    for (const PlacedPiece& p : layout)
        if (outsideWorkingArea(p.record, widthMm, heightMm))
            ++n;
    return n;
}

} // namespace plaquet
