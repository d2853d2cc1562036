// The overlap test of two closed contours that every placement decision
// relies on.
#pragma once

#include "libs/linefunc/LineSegment.h"
#include "libs/linefunc/PreparedContour.h"

#include <span>

namespace plaquet {

/// True when the contours overlap: their boundaries cross or touch anywhere
/// (collinear contact included), or one lies wholly inside the other. `b` is
/// tested as if translated by (bdx, bdy).
bool ContoursOverlap(const PreparedContour& a, const PreparedContour& b, double bdx = 0,
                     double bdy = 0);

/// True when the boundaries alone cross or touch anywhere (no containment
/// test); with a vertex test it tells "wholly inside" from "overlapping".
bool BoundariesTouch(const PreparedContour& a, const PreparedContour& b, double bdx = 0,
                     double bdy = 0);

/// The same test on plain segment lists (each a closed contour in order).
bool ContoursOverlap(std::span<const LineSegment> a, std::span<const LineSegment> b);

} // namespace plaquet
