// Point editing of one contour for the piece graphic editor: selecting
// points in a rectangle, deleting them, and inserting a point on a line or a
// curve under the mouse.
#pragma once

#include "model/OutlineRecords.h"
#include "model/shapes/CShape.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace plaquet {

class ShapePointEditor {
public:
    struct SelectedPoint {
        size_t index; ///< index of the point in the edited shape's path
        PointF mm;
    };

    /// Selects the start, line and curve end points of `contour` inside the
    /// rectangle (millimetres, edges included); control points are never
    /// selected. Returns 1 and keeps the shape and its selection when a point
    /// was selected, else -1 and keeps nothing.
    int selectInRect(const RectF& rectMm, const ContourNode& contour);
    /// Deletes the selected points from the kept shape and replaces the
    /// segments of `contour` with the result. Returns 1, or 0 when nothing was
    /// selected or fewer than two points of a figure would remain (then the
    /// contour is left unchanged). The selection is cleared in every case.
    int deleteSelected(ContourNode& contour);

    const std::vector<SelectedPoint>& selection() const { return m_selection; }

private:
    std::optional<CShape> m_shape;
    std::vector<SelectedPoint> m_selection;
};

/// Deletes the points flagged in `selected` (one flag per point) from `path`,
/// lowest index first. Empty when the edit must be refused.
std::optional<ShapePath> deletePoints(const ShapePath& path, std::vector<bool> selected);

/// Inserts a point where `qPx` (view pixels; `mmPerPx` millimetres per
/// pixel) lies on a line or curve of one of `contours`: within 5 pixels of a
/// line, or within 2 pixels of a curve point found by stepping its
/// parameter. Returns 1 when a segment was split, else 0.
int insertPoint(std::vector<ContourNode>& contours, PointF qPx, double mmPerPx);

} // namespace plaquet
