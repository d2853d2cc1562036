// The contours of one piece (or of a group of pieces taken as one) that take
// part in overlap tests, prepared once so that a slide can test the same
// shape at many offsets.
#pragma once

#include "libs/linefunc/PreparedContour.h"
#include "model/OutlineRecords.h"

#include <vector>

namespace plaquet {

class PieceShape {
public:
    PieceShape() = default;
    explicit PieceShape(const PieceNode& piece) { add(piece); }

    /// Adds the piece's contours that count: not marked as text, more than
    /// one segment, and closed within 1 mm (|dx| + |dy| from the last end to
    /// the first start). Curves are followed as short lines.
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
