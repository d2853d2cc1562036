// The arithmetic of the calibration workflow that needs no window: where the
// crosses are cut, and the check that turns the numbered marks of the view
// into the calibration core's points.
#pragma once

#include "calibcore/ICalibrateHandler.h"

#include <array>
#include <optional>
#include <vector>

namespace garrow {

struct CrossGrid {
    std::array<double, 18> points{};  ///< x0, y0, ... x8, y8 in mm, in cutting order
    double stepXMm = 0, stepYMm = 0, originXMm = 0, originYMm = 0;
};

/// The nine crosses for a machine area of `widthMm` x `heightMm` with margin
/// `marginMm`: the row at H - m from low to high x, the middle row from high
/// to low x, the row at m from low to high x. Empty when the area is below
/// 10 mm either way.
std::optional<CrossGrid> crossGrid(double widthMm, double heightMm, double marginMm);

/// Marks as the view holds them: number 0 to 8 (view number - 1), x the pixel
/// column, y counted upwards from the image's bottom edge. Keeps, for each
/// number in turn, the marks strictly inside the w x h image and converts
/// them to (column, row from the top), truncated towards zero. 1 and
/// `points` replaced; -1 not exactly nine; -2 not three rows of three
/// numbered row by row from the top-left (all comparisons strict).
int validateMarks(std::vector<CalibPoint>& points, int width, int height);

}  // namespace garrow
