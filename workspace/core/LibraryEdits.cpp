// Piece and drawing deletion with the index shifts that keep the placed
// records and merged copies pointing at the right pieces.
#include "workspace/core/LibraryEdits.h"

#include "model/RingOperations.h"
#include "model/shapes/ConnectedLineMerge.h"

namespace plaquet {

// A negative piece matches every piece of the drawing; deleteDrawing relies on this when it asks
// about the whole drawing.
bool isPlaced(const Project& project, int drawing, int piece) {
    for (const PlacedPiece& placed : project.placed)
        if (placed.record.drawingIndex() == drawing &&
            (piece < 0 || placed.record.pieceIndex() == piece))
            return true;
    return false;
}

DeleteResult deletePiece(Project& project, int drawing, int piece) {
    if (drawing < 0 || drawing >= static_cast<int>(project.drawings.size()))
        return DeleteResult::NothingToDelete;
    DrawingRecord& d = project.drawings[drawing];
    if (piece < 0 || piece >= static_cast<int>(d.pieces.size()))
        return DeleteResult::NothingToDelete;
    // The only piece takes its drawing with it, so the result is deleteDrawing's, including
    // Refused.
    if (d.pieces.size() == 1)
        return deleteDrawing(project, drawing);
    if (isPlaced(project, drawing, piece))
        return DeleteResult::Refused;

    // Records after the deleted piece in the same drawing move down one; deleting piece 2 turns a
    // record's piece 4 into 3. No record points at the deleted piece itself, because isPlaced
    // refused that case above.
    for (size_t i = 0; i < project.placed.size(); ++i) {
        PlacementRecord& r = project.placed[i].record;
        if (r.drawingIndex() == drawing && r.pieceIndex() > piece)
            r.setPieceIndex(r.pieceIndex() - 1);
    }
    auto at = [piece](auto& v) { return v.begin() + piece; };
    d.pieces.erase(at(d.pieces));
    // workingPieces and counts may be shorter than pieces, so each is erased only when it reaches
    // that index.
    if (piece < static_cast<int>(d.workingPieces.size()))
        d.workingPieces.erase(at(d.workingPieces));
    if (piece < static_cast<int>(d.counts.size()))
        d.counts.erase(at(d.counts));
    // The deleted piece's merged copy goes. Copies of later pieces shift their sourceIndex down
    // one, matching the placed records.
    for (auto it = d.mergedCopies.begin(); it != d.mergedCopies.end();) {
        if (it->sourceIndex == static_cast<size_t>(piece)) {
            it = d.mergedCopies.erase(it);
            continue;
        }
        if (it->sourceIndex > static_cast<size_t>(piece))
            --it->sourceIndex;
        ++it;
    }
    project.selection.clear();
    return DeleteResult::Deleted;
}

DeleteResult deleteDrawing(Project& project, int drawing) {
    if (drawing < 0 || drawing >= static_cast<int>(project.drawings.size()))
        return DeleteResult::NothingToDelete;
    if (isPlaced(project, drawing))
        return DeleteResult::Refused;
    // Records of later drawings move down one; records of this drawing cannot exist, since
    // isPlaced refused that case.
    for (size_t i = 0; i < project.placed.size(); ++i) {
        PlacementRecord& r = project.placed[i].record;
        if (r.drawingIndex() > drawing)
            r.setDrawingIndex(r.drawingIndex() - 1);
    }
    project.drawings.erase(project.drawings.begin() + drawing);
    project.selection.clear();
    return DeleteResult::Deleted;
}

int mergeDrawingLines(Project& project, int drawing) {
    constexpr double kMergeToleranceMm = 0.1;
    if (drawing < 0 || drawing >= static_cast<int>(project.drawings.size()))
        return 0;
    DrawingRecord& d = project.drawings[static_cast<size_t>(drawing)];
    int made = 0;
    // Pieces that already have a merged copy are skipped, so a second run on the same drawing
    // makes nothing and returns 0.
    for (size_t i = 0; i < d.pieces.size(); ++i) {
        if (d.mergedCopyOf(i))
            continue;
        MergedCopy m;
        m.sourceIndex = i;
        // The copy starts as the whole piece. Its layers are then replaced by the merged lines,
        // and every contour goes through closeNearClosed.
        m.copy = d.pieces[i];
        m.copy.layers = mergeConnectedLines(d.pieces[i].layers, kMergeToleranceMm);
        for (LayerNode& l : m.copy.layers)
            for (ContourNode& c : l.contours)
                closeNearClosed(c);
        d.mergedCopies.push_back(std::move(m));
        ++made;
    }
    return made;
}

} // namespace plaquet
