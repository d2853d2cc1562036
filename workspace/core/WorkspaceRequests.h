// What the layout engine asks of the windows after an input: redraws,
// messages by language id, the context menu, the clear-layout question.
// The canvas reads and resets it after every call into the engine.
#pragma once

#include "workspace/core/CanvasView.h"

namespace plaquet {

enum class MouseSource { Canvas = 1, Projector = 2 };

struct WorkspaceRequests {
    bool redrawCanvas = false;
    bool redrawProjector = false;
    bool redrawLibrary = false;
    bool refreshProjector = false;  ///< the projector rebuilds what it shows of the layout
    bool refreshProperties = false; ///< the piece properties panel re-reads the current piece
    bool staticLayerDirty = false;  ///< the cached layer of placed pieces must be rebuilt
    int overlayTextId = 0;          ///< language id of the overlay message, 0 none
    int messageBoxTextId = 0;       ///< language id of a message box, 0 none
    bool showContextMenu = false;   ///< at contextMenuAt (from contextMenuSource)
    PointPx contextMenuAt;
    MouseSource contextMenuSource = MouseSource::Canvas;
    /// Ask 100036 / 100035 (Yes/No, No default) and call answerClearLayout.
    bool askClearLayout = false;
    MouseSource askClearLayoutOwner = MouseSource::Canvas;
    bool fitView = false; ///< fit the working area to the window
    bool zoom = false;    ///< zoom at zoomAt with zoomDelta
    PointPx zoomAt;
    int zoomDelta = 0;
    bool selectAllInLibrary = false; ///< Ctrl+A
    bool openAddRectangle = false;   ///< Ctrl+Q
    int postToMainWindow = 0;        ///< WM_USER offset to post (24 for F3, 25 for F5), 0 none

    void redrawAll() { redrawCanvas = redrawProjector = redrawLibrary = true; }
};

} // namespace plaquet
