// Draws the layout in projector pixels with QPainter: the work-area frame,
// placed pieces as outlines or filled, and the overlay (piece in hand with
// its label, moving group, rubber band, drag line). Used by the projector
// window for its static layer and its overlay, and by the benchmark.
#pragma once

#include "model/OutlineRecords.h"
#include "model/PlacedLayout.h"
#include "projection/core/ContourTrace.h"
#include "projection/core/FillBatch.h"
#include "projection/core/FillColors.h"
#include "projection/core/ProjectorMap.h"
#include "projection/core/ZoneColors.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <vector>

class QPainter;

namespace plaquet {

struct Project;
class LayoutWorkspace;

/// A Windows RGB value (red in the low byte) as a colour.
inline QColor qColorFromRgb(uint32_t rgb) {
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

inline constexpr uint32_t kSelectionPenRgb = 14 << 16 | 116 << 8 | 251; // RGB(251, 116, 14)
inline constexpr uint32_t kFillPreviewRgb = 255 << 16 | 160 << 8 | 0;    // RGB(0, 160, 255)

/// What the static layer and the overlay read besides the grid.
struct ProjectorScene {
    const Project* project = nullptr;
    const LayoutWorkspace* workspace = nullptr; ///< null: no selection, nothing in hand
    FillColors* fill = nullptr;                 ///< null: nothing is filled
    bool fillPart = false;                      ///< setting fill_part
    bool showText = true;                       ///< setting show_txt
    const ZoneColors* zoneColors = nullptr;     ///< null: the hide and zones are not drawn
};

/// The piece in hand as the canvas hands it over.
struct HandState {
    const PieceNode* piece = nullptr; ///< hoverMerged, else hoverWorking; null: none
    double dragXMm = 0, dragYMm = 0;   ///< the drag offset
    ProjectorPx pointer;               ///< projector pixels
    double mmPerPx = 1;                ///< the window's scale
    QString label;                     ///< empty: no label
    uint32_t fillColor = 0;            ///< its record's fill colour
};

class ProjectorPainter {
public:
    explicit ProjectorPainter(const ProjectorMap& map) : mMap(map) {}

    /// The closed work-area rectangle every 0.5 mm in a 2 px green pen.
    void drawFrame(QPainter& p) const;
    /// The placed pieces in order: filled when the fill rules say so,
    /// outlined otherwise (members of the selection wider and orange); the
    /// selection is left out while it moves as a group.
    void drawPlaced(QPainter& p, const ProjectorScene& scene) const { drawPlaced(p, scene, 0); }
    /// The placed pieces from index `first` on, as `drawPlaced` draws them
    /// (drawn over a layer that holds the ones before, the same pixels).
    void drawPlaced(QPainter& p, const ProjectorScene& scene, size_t first) const;
    /// The hide's outline and holes, and the zones hatched in their colours.
    void drawLeather(QPainter& p, const ProjectorScene& scene) const;
    /// The zone being drawn, on to the pointer (`to`, mm).
    void drawZoneDraft(QPainter& p, const RingMm& points, PointMm to, uint32_t rgb) const;
    /// The layout a fill proposes, outlined see-through over the layout.
    void drawFillPreview(QPainter& p, const std::vector<PlacedPiece>& pieces) const;
    /// Overlay step 1: the moving group, or the piece in hand with its label.
    void drawHand(QPainter& p, const ProjectorScene& scene, const HandState& hand) const;

    /// One piece traced with the 5 mm step as outlines.
    void drawOutline(QPainter& p, const PieceNode& piece, double dxMm, double dyMm, TraceLimits limits,
                     int penWidth, const uint32_t* penOverride) const;
    /// One piece as filled polygons with its outline strokes over them.
    void drawFilled(QPainter& p, const PieceNode& piece, double dxMm, double dyMm, TraceLimits limits,
                    uint32_t fillColor, int penWidth, const uint32_t* penOverride) const;

    /// Fill colour and enable flag of a placed piece's record by the rules.
    static bool fillFor(const ProjectorScene& scene, int drawing, int piece, uint32_t& color);

private:
    const ProjectorMap& mMap;
    mutable std::vector<QPoint> mPoints;
    mutable std::vector<ProjectorPx> mThinned;
};

} // namespace plaquet
