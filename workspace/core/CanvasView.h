// The canvas's view of the working area: which machine millimetre sits at
// client pixel (0, 0) and how many millimetres one pixel covers. The only
// place where canvas pixels and millimetres are converted.
#pragma once

#include "model/PointMm.h"

#include <cmath>
#include <vector>

namespace plaquet {

/// Pixels to a whole pixel: toward zero, but within a billionth of a pixel
/// of a whole pixel counts as that pixel, so that a pixel taken to
/// millimetres and back is the same pixel despite the rounding of the
/// doubles. Far-off values saturate well inside int (painting code may still
/// add to them). Inline: the canvas converts every point it draws.
inline int truncatePx(double v) {
    constexpr double kPixelLimit = 1 << 29;
    if (std::isnan(v))
        return 0;
    if (v > kPixelLimit)
        return static_cast<int>(kPixelLimit);
    if (v < -kPixelLimit)
        return -static_cast<int>(kPixelLimit);
    const int t = static_cast<int>(v);
    const double fraction = v - t; // exact, in (-1, 1)
    if (fraction > 1 - 1e-9)
        return t + 1;
    if (fraction < -(1 - 1e-9))
        return t - 1;
    return t;
}

struct PointPx {
    int x = 0;
    int y = 0;
    bool operator==(const PointPx&) const = default;
};

class CanvasView {
public:
    double originX = 0;      ///< mm shown at client pixel x = 0
    double originY = 0;      ///< mm shown at client pixel y = 0
    double mmPerPixel = 1;   ///< the same for x and y
    double viewWidthMm = 0;  ///< clientWidth * mmPerPixel
    double viewHeightMm = 0; ///< clientHeight * mmPerPixel
    int clientWidth = 0;
    int clientHeight = 0;
    /// The next paint fits the working area; set at creation and by the fit gesture.
    bool fitPending = true;
    /// Rows along the bottom edge that a fit leaves free of the working area
    /// (the status line is drawn there, never over the table).
    int reservedBottomPx = 0;

    /// Takes a new client size (read at every paint) and keeps the view
    /// extent in step with it.
    void setClientSize(int widthPx, int heightPx);

    /// Centres the working area in the client area above the reserved rows
    /// and fills one dimension of it. Does nothing while that area is empty
    /// (nothing to fit into).
    void fit(double machineWidthMm, double machineHeightMm);
    /// Fits when a fit is pending and clears the request; true when it fitted.
    bool applyPendingFit(double machineWidthMm, double machineHeightMm);

    /// Wheel zoom at a client pixel: a negative delta shows half as much
    /// again, any other delta half as much; the millimetre point under the
    /// pixel stays under it.
    void zoomAt(PointPx atPx, int wheelDelta);

    /// Millimetres to client pixels, truncated toward zero. Far-off points
    /// saturate instead of overflowing the integer.
    int pxX(double xMm) const { return truncatePx((xMm - originX) / mmPerPixel); }
    int pxY(double yMm) const { return truncatePx((yMm - originY) / mmPerPixel); }
    PointPx toPx(PointMm p) const { return {pxX(p.x), pxY(p.y)}; }
    /// Client pixels to millimetres (exact, no rounding).
    double mmX(double xPx) const { return xPx * mmPerPixel + originX; }
    double mmY(double yPx) const { return yPx * mmPerPixel + originY; }
    PointMm toMm(PointPx p) const { return {mmX(p.x), mmY(p.y)}; }
};

/// Millimetre positions of the grid lines across an extent: every 200 mm,
/// (int)(extent / 200) - 1 lines, so no line falls on the frame.
std::vector<double> gridLinePositions(double extentMm);

} // namespace plaquet
