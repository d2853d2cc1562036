// What the canvas tells the projector window: the layout it shows, a stale
// static layer, the pointer, the status message, repaints. The projector
// window (projection/ui) implements it; the canvas holds it without
// depending on the window's library.
#pragma once

#include "workspace/core/CanvasView.h"

#include <string>

namespace plaquet {

struct Project;
class LayoutWorkspace;

class ProjectorLink {
public:
    virtual ~ProjectorLink() = default;
    /// The canvas's project, engine and view (a new project or engine).
    virtual void attach(Project* project, LayoutWorkspace* workspace, const CanvasView* view) = 0;
    /// The placed pieces changed: the cached static layer is rebuilt at the next paint.
    virtual void setCacheStale() = 0;
    /// The canvas pointer moved (canvas pixels).
    virtual void setCanvasPointer(PointPx canvasPx) = 0;
    /// The status message shared with the canvas (UTF-8).
    virtual void setStatusMessage(const std::string& text) = 0;
    /// Repaint at the next opportunity.
    virtual void redraw() = 0;
    /// The drawings or counts changed: the projector's library refreshes.
    virtual void libraryChanged() = 0;
};

} // namespace plaquet
