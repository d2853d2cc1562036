// Deleting pieces and whole drawings from the project, refused while any
// placed piece still comes from them (the layout would point at nothing).
#pragma once

#include "model/Project.h"

namespace plaquet {

/// True when a placed piece comes from drawing `drawing` (and, when `piece`
/// is not -1, from that piece of it).
bool isPlaced(const Project& project, int drawing, int piece = -1);

enum class DeleteResult { Deleted, Refused, NothingToDelete };

/// Deletes piece `piece` of drawing `drawing` with its counts, working piece
/// and merged copy; placed pieces and merged copies after it move down one
/// index. The only piece of a drawing takes the drawing with it. The
/// selection is cleared when anything was deleted.
DeleteResult deletePiece(Project& project, int drawing, int piece);
/// Deletes a whole drawing; placed pieces of later drawings move down one index.
DeleteResult deleteDrawing(Project& project, int drawing);

/// "整组裁片合并相连线": every piece of `drawing` that has no merged copy yet
/// gets one, a copy of the piece whose connected lines are merged (0.1 mm)
/// and whose near-closed contours are closed. Returns how many were made.
int mergeDrawingLines(Project& project, int drawing);

} // namespace plaquet
