// Where the projector window and its two panels go on the desktop, the
// conversion between canvas pixels and projector pixels, the pointer
// correction for several projectors, and the work-area bounds in pixels.
#pragma once

#include "projection/core/ContourTrace.h"
#include "projection/core/ProjectorMap.h"

#include <cstdint>
#include <vector>

namespace plaquet {

struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

/// The window on the desktop and whether the whole client area is refreshed
/// (only the right half otherwise).
struct ProjectorPlacement {
    ScreenRect rect;
    bool fullWidth = true;
};
ProjectorPlacement placeProjector(const ProjectorCalibration& b, int takeMatPx);

inline constexpr int kLibraryPanelHeight = 250;
inline constexpr int kLibraryHideBelowY = 265;
inline constexpr int kExportPanelHeight = 250;

/// The remembered library panel rectangle (section other_set); right and
/// bottom are exclusive, so right - left is the panel width.
struct SavedPanelRect {
    int startX = -1; ///< g_win_startx: desktop left the rectangle belongs to
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SavedPanelRect&) const = default;
};
/// The library panel's width: the whole projector canvas, or `topwinWidth`
/// when that lies strictly between 100 and the canvas width.
int libraryPanelWidth(const ProjectorCalibration& b, int topwinWidth);
/// The library panel's rectangle when the window is set up: the saved spot
/// when it belongs to this desktop and has this width, else the desktop
/// origin, and `startX` then becomes the desktop left.
ScreenRect placeLibraryPanel(const ProjectorCalibration& b, int topwinWidth, SavedPanelRect& saved);
/// What the panel at `r` leaves to be remembered.
inline SavedPanelRect savedPanelRect(int startX, const ScreenRect& r) {
    return {startX, r.left, r.top, r.left + r.width, r.top + r.height};
}
/// Where the library panel shows over the projector window at `projector`
/// (both on the desktop): where it is (`current`) when it lies wholly on the
/// window, so a panel the operator moved stays there; else along the
/// window's top edge from its left. Never wider or higher than the window.
ScreenRect libraryPanelOnProjector(const ScreenRect& projector, const ScreenRect& current);
/// The export panel's rectangle when the window is set up.
ScreenRect placeExportPanel(const ProjectorCalibration& b);
/// The export panel shown by the extra mouse button at window x `pointerX`.
ScreenRect exportPanelAt(const ProjectorCalibration& b, int pointerX);

/// A placed piece's bounding rectangle in projector pixels, edges included
/// (all 0 when no sample of it is drawable); the position in the list is the
/// placed index.
struct PiecePixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const PiecePixelRect&) const = default;
};
/// The placed index of the first rectangle holding `p`; -1 when none does.
int pieceAtPixel(const std::vector<PiecePixelRect>& rects, ProjectorPx p);

/// The canvas side of the canvas-projector conversion: millimetres per
/// canvas pixel, the view origin in mm and the work area.
struct CanvasFrame {
    double mmPerPixel = 1;
    double originXMm = 0, originYMm = 0;
    double workWidthMm = 0, workHeightMm = 0;
};

/// Linear conversion between the work area in canvas pixels and its pixel
/// bounds on the projector: products in integers, the division in floating
/// point, the result cut toward zero.
class CanvasProjectorConversion {
public:
    CanvasProjectorConversion(const CanvasFrame& canvas, const PixelBounds& projectorBounds);
    ProjectorPx toProjector(int cx, int cy) const;
    ProjectorPx toCanvas(int px, int py) const;
    /// Canvas pixel to mm along the work area: s * (c - L), s * (c - T).
    double canvasToMmX(int cx) const { return mS * (cx - mL); }
    double canvasToMmY(int cy) const { return mS * (cy - mT); }

private:
    double mS;
    int mL, mR, mT, mB;
    PixelBounds mP;
};

/// The mapped pixel bounds of the work-area frame (5 mm step, the limits of
/// the whole canvas); all 0 when nothing is drawable.
PixelBounds workAreaPixelBounds(const ProjectorMap& map);

/// The correction subtracted from the projector pointer (several tile
/// columns only): where the pointer's millimetre point really maps, relative
/// to the pointer; an axis is not corrected when the mirrored point would
/// leave the projector canvas. Keeps `previous` when the point cannot be mapped.
ProjectorPx pointerCorrection(const ProjectorMap& map, const CanvasProjectorConversion& conv,
                              ProjectorPx pointer, ProjectorPx previous);

/// Top-left of the label over the piece in hand: centred on the piece
/// (bounds w x h mm, centred on the pointer), its bottom on the piece's top.
ProjectorPx handLabelPosition(double widthMm, double heightMm, ProjectorPx pointer, double mmPerPx,
                              int textWidthPx, int textHeightPx);

/// Inverse of a Windows RGB (255 minus each channel).
inline uint32_t inverseColor(uint32_t rgb) {
    return (255 - (rgb & 0xff)) | (255 - ((rgb >> 8) & 0xff)) << 8 | (255 - ((rgb >> 16) & 0xff)) << 16;
}
/// A layer's pen colour: the inverse of the background when it equals it.
inline uint32_t layerPenColor(uint32_t layerRgb, uint32_t backgroundRgb) {
    layerRgb &= 0xffffff;
    backgroundRgb &= 0xffffff;
    return layerRgb == backgroundRgb ? inverseColor(backgroundRgb) : layerRgb;
}

} // namespace plaquet
