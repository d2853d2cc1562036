// Ordering and filtering of freshly imported pieces by size or area.
#pragma once

#include "model/DrawingRecord.h"

namespace plaquet {

/// Area in mm² of the contour of `workingPiece` whose box has the largest
/// width plus height (the first on a tie), by the shoelace formula over its
/// segment points; 0 for fewer than three points.
double pieceArea(const PieceNode& workingPiece);

struct ImportSortOptions {
    bool sortArea = false;
    bool sortSize = false;  // wins over sortArea
    bool checkArea = false;
    double minArea = 10;
};

/// Sorts the pieces, working pieces and counts of `record` together, stable
/// and ascending, and drops pieces below the minimum area unless that would
/// drop every piece. Does nothing when no option is on.
void sortAndFilterImport(DrawingRecord& record, const ImportSortOptions& options);

}  // namespace plaquet
