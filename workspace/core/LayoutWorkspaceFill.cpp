// Layout engine: the layout a fill proposes, its acceptance as one undo
// step, and the undo of it.
#include "workspace/core/LayoutWorkspace.h"

#include "workspace/core/PieceGeometry.h"

namespace plaquet {

bool isExported(const PlacedPiece& p);

void LayoutWorkspace::setFillPreview(std::vector<PlacedPiece> pieces) {
    mFillPreview = std::move(pieces);
    mReq.redrawCanvas = mReq.redrawProjector = true;
}

size_t LayoutWorkspace::acceptFill(std::vector<PlacedPiece> pieces) {
    mFillPreview.clear();
    mReq.redrawCanvas = mReq.redrawProjector = true;
    std::vector<PlacedPiece> added;
    for (PlacedPiece& p : pieces) {
        const int d = p.record.drawingIndex(), piece = p.record.pieceIndex();
        const int32_t foot = p.record.foot();
        // The layout or the counts may have changed while the fill ran.
        const PieceCount* c = countOf(d, piece);
        if (!c || !pieceExists(d, piece))
            continue;
        const bool right = foot == PlacementRecord::kFootRight;
        if ((right ? c->rightPlanned() - c->rightCompleted()
                   : c->leftPlanned() - c->leftCompleted()) <= 0)
            continue;
        const PieceShape shape(p.working);
        if (overlapsAt({&shape, boundsOf(p.working), mProject.leather.grade(d, piece)}, 0, 0, {}))
            continue;
        added.push_back(p);
        if (appendPlaced(std::move(p)))
            addCompleted(d, piece, foot, +1);
    }
    if (added.empty())
        return 0;
    // As after any placement, earlier removals can no longer come back.
    mHistory.clear();
    const size_t n = added.size();
    mHistory.push_back({std::move(added), true});
    mModified = true;
    mReq.redrawAll();
    mReq.refreshProjector = mReq.staticLayerDirty = mReq.refreshProperties = true;
    return n;
}

void LayoutWorkspace::undoFill(const std::vector<PlacedPiece>& pieces) {
    // The accepted pieces, wherever they stand now (removals taken back in
    // between put pieces at the end again).
    const auto& placed = mProject.placed;
    std::vector<char> taken(placed.size(), 0);
    std::vector<size_t> gone;
    for (const PlacedPiece& p : pieces)
        for (size_t i = placed.size(); i-- > 0;) {
            const PlacementRecord& r = placed[i].record;
            if (taken[i] || r.drawingIndex() != p.record.drawingIndex() ||
                r.pieceIndex() != p.record.pieceIndex() || r.foot() != p.record.foot() ||
                !(placed[i].full == p.full))
                continue;
            taken[i] = 1;
            gone.push_back(i);
            break;
        }
    for (size_t i : gone) {
        const PlacementRecord& r = placed[i].record;
        if (!(mOptions.flagExport && isExported(placed[i])))
            addCompleted(r.drawingIndex(), r.pieceIndex(), r.foot(), -1);
    }
    erasePlaced(gone);
    mModified = true;
    mReq.redrawAll();
    mReq.refreshProjector = mReq.staticLayerDirty = mReq.refreshProperties = true;
}

} // namespace plaquet
