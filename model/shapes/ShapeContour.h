// Conversions between contours of the outline rings (segments in 64-bit
// millimetres) and editable shapes (paths of 32-bit floats).
#pragma once

#include "model/OutlineRecords.h"
#include "model/shapes/CShape.h"

#include <memory>
#include <vector>

namespace plaquet {

/// The shape of a contour's segments with colour and colour key `color`, or
/// null when no segment yields anything to draw. A kind-1/kind-2 pair is a
/// Bezier, or a line when both halves are single points; the figure is
/// closed when there are two or more segments and the last end meets the
/// first start within 0.001 on both axes.
std::unique_ptr<CShape> shapeFromContour(uint32_t color, const std::vector<SegmentNode>& segments);

struct DecomposedShape {
    std::vector<SegmentNode> segments;
    bool hasCurves = false; ///< the path holds a Bezier point
    bool closed = false;    ///< a figure of the path is closed
};
/// The segments of a path. In a path with curves every line is stored as a
/// kind-1/kind-2 pair of single points; a closing gap below 0.01 (|dx| +
/// |dy|) in such a path is closed by moving the last end rather than by a
/// segment.
DecomposedShape decomposeShape(const ShapePath& path);

/// A new contour from a shape: segments, kind 3 when curves remain, closed
/// flag from the close bits, mark 1.0 when the shape is marked, and its box.
ContourNode contourFromShape(const CShape& shape);

} // namespace plaquet
