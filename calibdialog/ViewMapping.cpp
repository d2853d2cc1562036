// Fit, wheel zoom and the screen mapping of the calibration image view.
#include "calibdialog/ViewMapping.h"

#include <algorithm>

namespace garrow {

namespace {
// Moves a position at the client edge, or one pixel past it, one pixel inside. Any other value,
// even one far off screen, passes unchanged.
int offBorder(int v, int size) {
    if (v == size || v == size + 1)
        return size - 1;
    if (v == 0 || v == -1)
        return 1;
    return v;
}
}  // namespace

void ViewMapping::fit() {
    // The larger ratio makes the whole image fit. An image of 1200x900 in a 600x600 client gives
    // scale 2, a visible area of 1200x1200, offsetX 0 and offsetY -150, so the vertical slack is
    // split above and below.
    scale = std::max(imageHeight / clientHeight, imageWidth / clientWidth);
    visibleWidth = clientWidth * scale;
    visibleHeight = clientHeight * scale;
    offsetX = (imageWidth - visibleWidth) / 2;
    offsetY = (imageHeight - visibleHeight) / 2;
}

void ViewMapping::zoom(int mx, int my, bool in) {
    const double f = in ? 0.5 : 1.5;
    const double newVisibleWidth = visibleWidth * f;
    const double newVisibleHeight = visibleHeight * f;
    // The offset is chosen so that imageX(mx) gives the same value before and after the zoom. The
    // scale then follows from the new width.
    offsetX = mx * scale + offsetX - mx * newVisibleWidth / clientWidth;
    offsetY = (clientHeight - my) * scale + offsetY -
              (clientHeight - my) * newVisibleHeight / clientHeight;
    visibleWidth = newVisibleWidth;
    visibleHeight = newVisibleHeight;
    scale = visibleWidth / clientWidth;
}

int ViewMapping::screenX(double x) const {
    return offBorder(static_cast<int>((x - offsetX) / scale), clientWidth);
}

int ViewMapping::screenY(double y) const {
    return offBorder(static_cast<int>(clientHeight - (y - offsetY) / scale), clientHeight);
}

int ViewMapping::markHalfArm() const {
    return static_cast<int>(std::min(imageWidth, imageHeight) * 0.0125);
}

}  // namespace garrow
