// One editable contour: a path in drawing millimetres with a colour key and
// cached bounds. Contours are turned into shapes whenever they are edited
// point by point, hit-tested, or chained with other contours.
#pragma once

#include "model/shapes/ShapePath.h"

#include <cstdint>

namespace plaquet {

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool operator==(const RectF&) const = default;
};

class CShape {
public:
    CShape() = default;

    /// The bounds, recomputed first when the path has changed.
    RectF GetBounds();
    void SetColor(uint32_t color) { m_color = color; }
    uint32_t GetColor() const { return m_color; }
    /// Bounds of the start, line and Bezier end points and of each curve
    /// sampled every 0.005 of its parameter; control points alone never
    /// widen them. An empty path gives 0, 0, 0, 0.
    void RecalcBounds();
    /// 1 if the figure is closed or the first and last points are less than
    /// 0.001 apart on both axes (then it is closed now); else 0. Paths of two
    /// points or fewer are never closed.
    int CloseIfEndsMeet();

    const ShapePath& path() const { return m_path; }
    /// Mutable access; marks the bounds for recomputation.
    ShapePath& editPath() {
        m_boundsDirty = true;
        return m_path;
    }
    void setPath(ShapePath path) {
        m_path = std::move(path);
        m_boundsDirty = true;
    }
    bool boundsDirty() const { return m_boundsDirty; }

    /// Position in its list when a merge starts; restores the order after
    /// sorting.
    int sequence = 0;
    /// The colour the merge compares to decide which shapes may be chained.
    uint32_t colorKey = 0;
    /// Carries the contour's text mark through a merge.
    bool marked = false;

private:
    ShapePath m_path;
    RectF m_bounds;
    uint32_t m_color = 0;
    bool m_boundsDirty = true;
};

} // namespace plaquet
