// The canvas's view of the working area: which machine millimetre sits at
// client pixel (0, 0) and how many millimetres one pixel covers. The only
// place where canvas pixels and millimetres are converted.
#pragma once

#include <vector>

namespace plaquet {

struct PointPx {
    int x = 0;
    int y = 0;
    bool operator==(const PointPx&) const = default;
};

struct PointMm {
    double x = 0;
    double y = 0;
    bool operator==(const PointMm&) const = default;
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

    /// Takes a new client size (read at every paint) and keeps the view
    /// extent in step with it.
    void setClientSize(int widthPx, int heightPx);

    /// Centres the working area and fills one dimension with it. Does
    /// nothing while the client area is empty (nothing to fit into).
    void fit(double machineWidthMm, double machineHeightMm);
    /// Fits when a fit is pending and clears the request; true when it fitted.
    bool applyPendingFit(double machineWidthMm, double machineHeightMm);

    /// Wheel zoom at a client pixel: a negative delta shows half as much
    /// again, any other delta half as much; the millimetre point under the
    /// pixel stays under it.
    void zoomAt(PointPx atPx, int wheelDelta);

    /// Millimetres to client pixels, truncated toward zero. Far-off points
    /// saturate instead of overflowing the integer.
    int pxX(double xMm) const;
    int pxY(double yMm) const;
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
