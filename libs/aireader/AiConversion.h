// Turns AI path records into one piece: layers by colour in order of first
// appearance, one contour per path.
#pragma once

#include "libs/aireader/AiPath.h"
#include "libs/curvemath/CurveMath.h"
#include "model/OutlineRecords.h"

namespace plaquet::ai {

/// One piece with an empty name, or an empty ring when no path has two
/// points. Segments run from point i to i+1: anchor to control is the first
/// half of a Bezier (kind 1) and the second control to the next anchor the
/// second half (kind 2); every other segment is a line (kind 0). Control
/// points that do not come as a pair between two anchors are taken as plain
/// points, so a kind-1 segment is always followed by its kind-2 segment.
/// Layer ordinals count from 1 in order of first appearance.
PieceRing aiPathsToPieceRing(const AiPathList& paths);

/// The tight box of the path as the contour draws it (curves by their
/// extremes, not their control points); empty for a path without points.
curvemath::Box aiPathBox(const AiPath& path);

}  // namespace plaquet::ai
