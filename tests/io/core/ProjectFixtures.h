// Small projects for the project-file tests.
#pragma once

#include "../../model/RingFixtures.h"
#include "model/Project.h"

namespace plaquet::test {

/// Two drawings (the first with a merged copy), two placed pieces, and
/// bytes the model does not interpret set in every kind of record.
inline Project sampleProject() {
    Project p;
    for (int di = 0; di < 2; ++di) {
        DrawingRecord d;
        d.setPath(di == 0 ? "/data/shoe/model-a.dxf" : "/data/shoe/model-b.plt");
        d.sourcePath[250] = 0x42; // bytes after the NUL are carried as they are
        d.pieces = {squarePiece("vamp", 40), squarePiece("quarter", 25)};
        d.pieces[1].bytes[59] = 0x33;
        d.pieces[0].layers[0].bytes[30] = 0x11;
        d.pieces[0].layers[0].contours[0].bytes[26] = 0x22;
        d.pieces[0].layers[0].contours[0].segments[0].bytes[50] = 0x44;
        for (const auto& piece : d.pieces) {
            PieceCount c = PieceCount::withDefaults(piece.name(), "38");
            c.bytes[119] = 0x55;
            d.counts.push_back(c);
        }
        d.counts[1].setLeftCompleted(12);
        d.counts[1].setFootMode(2);
        if (di == 0) {
            PieceNode merged = squarePiece("vamp-merged", 40);
            d.mergedCopies.push_back({1, merged});
        }
        d.rebuildWorkingPieces();
        p.drawings.push_back(std::move(d));
    }
    p.placed.add(PlacedPiece::make(p.drawings[0].pieces[0], 0, 0, 1));
    p.placed.add(PlacedPiece::make(p.drawings[1].pieces[1], 1, 1, 2));
    p.placed[1].moveBy(60, 0);
    p.placed[1].record.setReserved(77);
    p.selection = {0, 1};
    return p;
}

} // namespace plaquet::test
