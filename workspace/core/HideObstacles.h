// The hide as obstacles of the placement decision: its outside, its holes,
// its defect zones and the grade zones a piece does not accept. Holes and
// zones are prepared contours in a box index, as placed pieces are, so a
// decision looks only at those near the piece; the outline is one prepared
// contour that the piece must stay inside without touching.
#pragma once

#include "libs/linefunc/PreparedContour.h"
#include "model/LeatherHide.h"
#include "workspace/core/PieceShape.h"
#include "workspace/core/PlacedBoxIndex.h"

#include <vector>

namespace plaquet {

class HideObstacles {
public:
    /// Prepares the hide and zones of `leather` (copied as contours).
    void build(const LeatherHide& leather);
    /// Nothing to keep clear of: no hide and no zone.
    bool empty() const { return !mHasHide && mObstacles.empty(); }

    /// Whether `shape`, translated by (dx, dy), leaves the hide, touches or
    /// covers a hole or a defect, or a grade zone below `grade`. `box` is
    /// the shape's box before the translation.
    bool obstructs(const PieceShape& shape, const PlacedBoxIndex::Box& box, double dx, double dy,
                   AcceptedGrade grade) const;

private:
    struct Obstacle {
        PreparedContour contour;
        ZoneKind kind; ///< holes count as defects
    };
    bool mHasHide = false;
    PreparedContour mOutline;
    std::vector<Obstacle> mObstacles;
    PlacedBoxIndex mIndex;
};

} // namespace plaquet
