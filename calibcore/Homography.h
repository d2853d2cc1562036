// Projective 2-D transforms: the normalised direct linear estimate from point
// pairs, inversion, and the pixel-space forms the image warp needs.
#pragma once

#include "calibcore/CalibRecord.h"

#include <array>
#include <optional>
#include <vector>

namespace tarnel {

/// Row-major 3 x 3 matrix.
using Mat3 = std::array<double, 9>;

/// The projective matrix H with q ~ H p for every pair, p and q given as
/// (row, column, 1): the rows come first, as the record's homography has
/// always been kept. Normalised DLT (both sets moved to their centroid and
/// scaled to a mean distance of sqrt 2, the null vector by SVD), scaled so
/// that H[8] = 1 when it can be. Empty when the points are degenerate (fewer
/// than 4, coincident, collinear: the solution is not unique) or the result
/// is not finite.
std::optional<Mat3> estimateProjectiveRowCol(const std::vector<PixelPoint>& from,
                                             const std::vector<PixelPoint>& to);

/// The inverse, or empty when the matrix is singular (within rounding).
std::optional<Mat3> invert(const Mat3& m);

Mat3 multiply(const Mat3& a, const Mat3& b);

/// The same transform on (x = column, y = row) coordinates.
Mat3 rowColToXY(const Mat3& h);

/// Applies `m` to (x, y); false when the point maps to infinity.
bool apply(const Mat3& m, double x, double y, double& outX, double& outY);

}  // namespace tarnel
