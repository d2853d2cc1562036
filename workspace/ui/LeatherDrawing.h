// Drawing the hide and its zones on the canvas: the hide's outline and holes
// over the photograph, zones hatched in their kind's colour, and while the
// operator edits, the zone being drawn, the picked zone and the outline's
// points.
#pragma once

#include "model/LeatherHide.h"
#include "projection/core/ZoneColors.h"
#include "workspace/core/CanvasView.h"

#include <QPoint>

class QPainter;

namespace plaquet {

class LayoutWorkspace;

/// The accepted hide and every zone (in the static layer).
void drawLeather(QPainter& painter, const LeatherHide& leather, const CanvasView& view,
                 const ZoneColors& colours);
/// A detected hide not accepted yet: dashed.
void drawHideCandidate(QPainter& painter, const Hide& hide, const CanvasView& view,
                       const ZoneColors& colours);
/// The editing marks of the workspace's hide tool; `mouse` is the pointer
/// in canvas pixels (the zone being drawn runs on to it).
void drawLeatherEditing(QPainter& painter, const LayoutWorkspace& workspace, const CanvasView& view,
                        QPoint mouse, const ZoneColors& colours);

} // namespace plaquet
