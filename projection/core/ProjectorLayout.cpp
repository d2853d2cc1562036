// Placement of the projector window and its panels; canvas-projector conversion.
#include "projection/core/ProjectorLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plaquet {

namespace {
// Converts to int, saturating at plus or minus 2^29 and mapping NaN to 0, so the cast never sees
// an out-of-range value and the sum of two cut values still fits in an int.
int cut(double v) {
    constexpr double kLimit = 1 << 29;
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::fmax(-kLimit, std::fmin(kLimit, v)));
}
} // namespace

// The window is as tall as all tile rows, and its width is the output range less the take-mat
// strip. Example: outputStartX 0, outputEndX 1024 and takeMatPx 200 give a window 824 wide at the
// desktop's left edge.
ProjectorPlacement placeProjector(const ProjectorCalibration& b, int takeMatPx) {
    ProjectorPlacement p;
    const int height = b.tileRows * b.tileHeight;
    if (b.outputStartX < 2) {
        p.fullWidth = true;
        p.rect = {b.desktopLeft + b.outputStartX, b.desktopTop, b.outputEndX - b.outputStartX - takeMatPx,
                  height};
    } else {
        p.fullWidth = false;
        p.rect = {b.desktopLeft, b.desktopTop, b.outputEndX - takeMatPx, height};
    }
    return p;
}

int libraryPanelWidth(const ProjectorCalibration& b, int topwinWidth) {
    const int canvasWidth = b.tileColumns * b.tileWidth;
    // A topwinWidth above 100 and below the canvas width is used as given. Any other value, 0
    // included, makes the panel as wide as the whole canvas.
    return topwinWidth > 100 && topwinWidth < canvasWidth ? topwinWidth : canvasWidth;
}

ScreenRect placeLibraryPanel(const ProjectorCalibration& b, int topwinWidth,
                             SavedPanelRect& saved) {
    // The saved spot is only trusted for a panel of the width it was saved
    // with: a new topwin_width or another projector canvas starts afresh.
    const int width = libraryPanelWidth(b, topwinWidth);
    if (b.desktopLeft == saved.startX && saved.right - saved.left == width)
        return {saved.left, saved.top, width, kLibraryPanelHeight};
    // Only the desktop left is recorded here; the saved rectangle is not changed, so the panel's
    // later position must be stored in `saved` for the check above to reuse it.
    saved.startX = b.desktopLeft;
    return {b.desktopLeft, b.desktopTop, width, kLibraryPanelHeight};
}

ScreenRect libraryPanelOnProjector(const ScreenRect& projector, const ScreenRect& current) {
    // A projector window with no area leaves nothing to fit into, so the panel is returned
    // unchanged.
    if (projector.width <= 0 || projector.height <= 0)
        return current;
    // The panel is first shrunk to fit the window. It keeps its place only when the shrunk
    // rectangle lies wholly inside the window; otherwise it moves to the window's top-left corner.
    // The edge sums use 64 bits so they cannot wrap.
    const int w = std::min(current.width, projector.width);
    const int h = std::min(current.height, projector.height);
    const bool onWindow = current.left >= projector.left && current.top >= projector.top &&
                          int64_t(current.left) + w <= int64_t(projector.left) + projector.width &&
                          int64_t(current.top) + h <= int64_t(projector.top) + projector.height;
    if (onWindow)
        return {current.left, current.top, w, h};
    return {projector.left, projector.top, w, h};
}

ScreenRect placeExportPanel(const ProjectorCalibration& b) {
    return {b.desktopLeft + 100, b.desktopTop + b.tileRows * b.tileHeight - kExportPanelHeight, 200,
            kExportPanelHeight};
}

ScreenRect exportPanelAt(const ProjectorCalibration& b, int pointerX) {
    // This panel follows the pointer's x and has a fixed size of 152 x 200. Its bottom edge sits
    // on the bottom of the tile rows.
    return {pointerX + b.desktopLeft, b.desktopTop + b.tileRows * b.tileHeight - 200, 152, 200};
}

// Edges are inclusive and the first match wins, so where rectangles overlap the lower index is
// returned. Empty rectangles never match.
int pieceAtPixel(const std::vector<PiecePixelRect>& rects, ProjectorPx p) {
    for (size_t i = 0; i < rects.size(); ++i) {
        const PiecePixelRect& r = rects[i];
        if (!r.empty() && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
            return int(i);
    }
    return -1;
}

// The work area's edges, 0 and the work width or height in millimetres, become canvas pixels
// through the frame's origin and scale. These ranges are then mapped linearly onto the pixel
// bounds `p`.
CanvasProjectorConversion::CanvasProjectorConversion(const CanvasFrame& c, const PixelBounds& p)
    : mS(c.mmPerPixel), mP(p) {
    mL = cut((0 - c.originXMm) / mS);
    mR = cut((c.workWidthMm - c.originXMm) / mS);
    mT = cut((0 - c.originYMm) / mS);
    mB = cut((c.workHeightMm - c.originYMm) / mS);
}

// Linear per axis. Example: mmPerPixel 2, origin 0 and a 1200 mm width give mL 0 and mR 600. With
// bounds 100 to 700, canvas x 300 gives 300 x 600 / 600 + 100 = 400. A zero-width range returns
// its lower end instead of dividing.
ProjectorPx CanvasProjectorConversion::toProjector(int cx, int cy) const {
    const auto one = [](int c, int lo, int hi, int b0, int b1) {
        if (hi == lo)
            return b0;
        const int64_t product = int64_t(c - lo) * (b1 - b0);
        return cut(double(product) / (hi - lo) + b0);
    };
    return {one(cx, mL, mR, mP.left, mP.right), one(cy, mT, mB, mP.top, mP.bottom)};
}

// The inverse of toProjector, with the same guards: projector x 400 from the example above maps
// back to canvas x 300.
ProjectorPx CanvasProjectorConversion::toCanvas(int px, int py) const {
    const auto one = [](int p, int b0, int b1, int lo, int hi) {
        if (b1 == b0)
            return lo;
        const int64_t product = int64_t(hi - lo) * (p - b0);
        return cut(double(product) / (b1 - b0) + lo);
    };
    return {one(px, mP.left, mP.right, mL, mR), one(py, mP.top, mP.bottom, mT, mB)};
}

PixelBounds workAreaPixelBounds(const ProjectorMap& map) {
    const ProjectorCalibration& b = map.block();
    ContourNode frame;
    const double w = b.workWidthMm, h = b.workHeightMm;
    frame.segments = {SegmentNode::line(0, 0, w, 0), SegmentNode::line(w, 0, w, h),
                      SegmentNode::line(w, h, 0, h), SegmentNode::line(0, h, 0, 0)};
    PixelBounds bounds;
    // Only drawable samples count, so frame edges outside the mapped area shrink the box. With no
    // drawable sample the bounds stay all zero and `any` stays false.
    traceContour(map, frame, 0, 0, kPieceStepMm, TraceLimits::wholeCanvas(b), bounds);
    return bounds;
}

ProjectorPx pointerCorrection(const ProjectorMap& map, const CanvasProjectorConversion& conv,
                              ProjectorPx pointer, ProjectorPx previous) {
    const ProjectorCalibration& b = map.block();
    // With a single tile column, or when the canvas point under the pointer does not map, the
    // previous correction is kept.
    if (b.tileColumns < 2)
        return previous;
    const ProjectorPx c = conv.toCanvas(pointer.x, pointer.y);
    const auto f = map.mapWithOffsets(conv.canvasToMmX(c.x), conv.canvasToMmY(c.y));
    if (!f)
        return previous;
    // The correction is the mapped point's offset from the pointer. An axis is zeroed when the
    // pointer reflected through the mapped point falls outside the canvas width in x, or outside
    // one tile's height in y; 0 counts as outside.
    ProjectorPx d{f->x - pointer.x, f->y - pointer.y};
    const int mirroredX = 2 * pointer.x - f->x;
    const int mirroredY = 2 * pointer.y - f->y;
    if (mirroredX >= b.tileColumns * b.tileWidth || mirroredX <= 0)
        d.x = 0;
    if (mirroredY >= b.tileHeight || mirroredY <= 0)
        d.y = 0;
    return d;
}

ProjectorPx handLabelPosition(double widthMm, double heightMm, ProjectorPx pointer, double mmPerPx,
                              int textWidthPx, int textHeightPx) {
    // The piece's box is centred on the pointer, and the label is centred over it, just above its
    // top edge. Example: 100 x 50 mm at 0.5 mm/px around (400, 300) gives a box at (300, 250), 200
    // px wide; an 80 x 16 label goes to (360, 234).
    const int left = cut(pointer.x - widthMm / (2 * mmPerPx));
    const int top = cut(pointer.y - heightMm / (2 * mmPerPx));
    const int x = left + (cut(widthMm / mmPerPx) - textWidthPx) / 2;
    return {x, top - textHeightPx};
}

} // namespace plaquet
