// The placed pieces of the layout. Each entry holds the full piece (with
// curves), its working copy (curves flattened) and its placement record
// together, so the three can never go out of step. A project file holds only
// the full piece and the record; whatever changes a placed piece for good
// makes its working copy afresh from the full piece (`workingCopy`), as
// opening the file does, so a reopened layout tests overlaps on the very
// outlines it was laid out with.
#pragma once

#include "model/OutlineRecords.h"
#include "model/PlacementRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plaquet {

struct PlacedPiece {
    PieceNode full;
    PieceNode working;
    PlacementRecord record;

    /// An entry for `full` as placed: the working copy is flattened with the
    /// layout step, white drawn black, and the record's box taken from it.
    static PlacedPiece make(PieceNode full, int32_t drawingIndex, int32_t pieceIndex, int32_t foot);
    /// Recomputes the record's box (and the contour boxes) from the working copy.
    void updateBox();
    /// Makes the working copy afresh from the full piece, then updates the box.
    void rebuildWorking();
    /// Moves both copies and the box (while a group follows the mouse; a
    /// move that is kept ends with `rebuildWorking`).
    void moveBy(double dxMm, double dyMm);

    bool operator==(const PlacedPiece&) const = default;
};

class PlacedLayout {
public:
    size_t size() const { return mPieces.size(); }
    bool empty() const { return mPieces.empty(); }
    const PlacedPiece& operator[](size_t i) const { return mPieces[i]; }
    PlacedPiece& operator[](size_t i) { return mPieces[i]; }
    auto begin() const { return mPieces.begin(); }
    auto end() const { return mPieces.end(); }

    void add(PlacedPiece piece) { mPieces.push_back(std::move(piece)); }
    /// Removes entry `i`; false when out of range.
    bool remove(size_t i);
    void clear() { mPieces.clear(); }

    /// The full pieces in order, as one ring (for saving and export).
    PieceRing fullRing() const;
    PieceRing workingRing() const;

    bool operator==(const PlacedLayout&) const = default;

private:
    std::vector<PlacedPiece> mPieces;
};

/// The piece's box leaves the working area (0, 0) to (widthMm, heightMm),
/// partly or wholly, by more than a hundredth of a millimetre. Placing there
/// is allowed; the windows mark such pieces and the exports count them.
bool outsideWorkingArea(const PlacementRecord& record, double widthMm, double heightMm);
/// How many placed pieces are outside the working area.
size_t countOutsideWorkingArea(const PlacedLayout& layout, double widthMm, double heightMm);

} // namespace plaquet
