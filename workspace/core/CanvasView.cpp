// View values of the canvas: fit, zoom at a point and the pixel conversions.
#include "workspace/core/CanvasView.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

namespace {

// Far beyond any screen, well inside int: painting code may still add to it.
constexpr double kPixelLimit = 1 << 29;

int truncatePx(double v) {
    if (std::isnan(v))
        return 0;
    if (v > kPixelLimit)
        return static_cast<int>(kPixelLimit);
    if (v < -kPixelLimit)
        return -static_cast<int>(kPixelLimit);
    // Within a billionth of a pixel of a whole pixel counts as that pixel, so
    // that a pixel taken to millimetres and back is the same pixel despite
    // the rounding of the doubles; everything else truncates toward zero.
    double nearest = std::round(v);
    if (std::abs(v - nearest) < 1e-9)
        return static_cast<int>(nearest);
    return static_cast<int>(v);
}

} // namespace

void CanvasView::setClientSize(int widthPx, int heightPx) {
    clientWidth = widthPx;
    clientHeight = heightPx;
    viewWidthMm = clientWidth * mmPerPixel;
    viewHeightMm = clientHeight * mmPerPixel;
}

void CanvasView::fit(double machineWidthMm, double machineHeightMm) {
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    mmPerPixel = std::max(machineHeightMm / clientHeight, machineWidthMm / clientWidth);
    if (!(mmPerPixel > 0) || !std::isfinite(mmPerPixel))
        mmPerPixel = 1; // an empty working area: keep a usable scale
    viewWidthMm = clientWidth * mmPerPixel;
    viewHeightMm = clientHeight * mmPerPixel;
    originX = (machineWidthMm - viewWidthMm) / 2;
    originY = (machineHeightMm - viewHeightMm) / 2;
}

bool CanvasView::applyPendingFit(double machineWidthMm, double machineHeightMm) {
    if (!fitPending || clientWidth <= 0 || clientHeight <= 0)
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
    originX = atPx.x * mmPerPixel + originX - atPx.x * newViewW / clientWidth;
    originY = atPx.y * mmPerPixel + originY - atPx.y * newViewH / clientHeight;
    mmPerPixel = newViewW / clientWidth;
    viewWidthMm = newViewW;
    viewHeightMm = newViewH;
    fitPending = false;
}

int CanvasView::pxX(double xMm) const {
    return truncatePx((xMm - originX) / mmPerPixel);
}
int CanvasView::pxY(double yMm) const {
    return truncatePx((yMm - originY) / mmPerPixel);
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
