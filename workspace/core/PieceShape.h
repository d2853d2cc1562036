// The contours of one piece (or of a group of pieces taken as one) that take
// part in overlap tests, prepared once so that a slide can test the same
// shape at many offsets.
#pragma once

#include "libs/linefunc/PreparedContour.h"
#include "model/OutlineRecords.h"

#include <vector>

namespace plaquet {

/// The contours of `piece` that count in overlap tests (not marked as text,
/// more than one segment, closed within 1 mm: |dx| + |dy| from the last end
/// to the first start), each as line segments, curves followed as 16 lines.
std::vector<std::vector<LineSegment>> closedContourLines(const PieceNode& piece);

class PieceShape {
public:
    PieceShape() = default;
    explicit PieceShape(const PieceNode& piece) { add(piece); }

    /// Adds the piece's contours that count (closedContourLines).
    void add(const PieceNode& piece);
    bool empty() const { return mContours.empty(); }

    /// True when some contour of this shape and some contour of `other`
    /// (translated by dx, dy) overlap; pairs with disjoint boxes are skipped.
    bool overlaps(const PieceShape& other, double dx, double dy) const;
    const std::vector<PreparedContour>& contours() const { return mContours; }

private:
    std::vector<PreparedContour> mContours;
};

} // namespace plaquet
