// View values of the canvas: fit, zoom at a point and the pixel conversions.
#include "workspace/core/CanvasView.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

// The extent is recomputed at the current scale, so a resize keeps the origin and the scale and
// shows more or less of the area.
void CanvasView::setClientSize(int widthPx, int heightPx) {
    clientWidth = widthPx;
    clientHeight = heightPx;
    viewWidthMm = clientWidth * mmPerPixel;
    viewHeightMm = clientHeight * mmPerPixel;
}

void CanvasView::fit(double machineWidthMm, double machineHeightMm) {
    // A negative reservedBottomPx counts as 0.
    const int fitHeight = clientHeight - std::max(reservedBottomPx, 0);
    if (clientWidth <= 0 || fitHeight <= 0)
        return;
    // The larger ratio makes both dimensions fit. For 2000 x 1000 mm in 800 x 600 px, the ratios
    // are 1000/600 ≈ 1.67 and 2000/800 = 2.5, so the scale is 2.5 mm per pixel and the width
    // fills.
    mmPerPixel = std::max(machineHeightMm / fitHeight, machineWidthMm / clientWidth);
    if (!(mmPerPixel > 0) || !std::isfinite(mmPerPixel))
        mmPerPixel = 1; // an empty working area: keep a usable scale
    viewWidthMm = clientWidth * mmPerPixel;
    viewHeightMm = clientHeight * mmPerPixel;
    // Continuing that example: originX = (2000 - 2000) / 2 = 0 and originY = (1000 - 600 * 2.5) /
    // 2 = -250.
    originX = (machineWidthMm - viewWidthMm) / 2;
    originY = (machineHeightMm - fitHeight * mmPerPixel) / 2;
}

bool CanvasView::applyPendingFit(double machineWidthMm, double machineHeightMm) {
    // Uses the same emptiness test as fit, so the request stays pending until the client area can
    // take a fit.
    if (!fitPending || clientWidth <= 0 || clientHeight - std::max(reservedBottomPx, 0) <= 0)
        return false;
    fit(machineWidthMm, machineHeightMm);
    fitPending = false;
    return true;
}

void CanvasView::zoomAt(PointPx atPx, int wheelDelta) {
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    double factor = wheelDelta < 0 ? 1.5 : 0.5;
    double newViewW = viewWidthMm * factor;
    double newViewH = viewHeightMm * factor;
    // The millimetre under the pixel stays put. With x = 100, 2 mm/px, originX 0 and width 800,
    // the view grows from 1600 to 2400 mm and originX becomes 200 - 300 = -100; pixel 100 then
    // maps to 100 * 3 - 100 = 200 mm, as before.
    originX = atPx.x * mmPerPixel + originX - atPx.x * newViewW / clientWidth;
    originY = atPx.y * mmPerPixel + originY - atPx.y * newViewH / clientHeight;
    mmPerPixel = newViewW / clientWidth;
    viewWidthMm = newViewW;
    viewHeightMm = newViewH;
    fitPending = false;
}

std::vector<double> gridLinePositions(double extentMm) {
    std::vector<double> lines;
    if (!(extentMm > 0) || !std::isfinite(extentMm))
        return lines;
    // A garbage machine range must not make a paint draw millions of lines.
    double count = std::min(std::floor(extentMm / 200) - 1, 10000.0);
    for (int i = 1; i <= count; ++i)
        lines.push_back(200.0 * i);
    return lines;
}

} // namespace plaquet
