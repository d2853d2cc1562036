// The library's table of visible pieces per drawing.
#include "workspace/core/VisibilityTable.h"

#include <algorithm>

namespace plaquet {

// Every call rebuilds all three tables from scratch, so no row from an earlier call survives; an
// empty `hidden` leaves zero drawings and mMaxColumns at 0.
void VisibilityTable::rebuild(const std::vector<std::vector<bool>>& hidden) {
    mColumns.assign(hidden.size(), {});
    mPieces.assign(hidden.size(), {});
    mVisible.assign(hidden.size(), 0);
    mMaxColumns = 0;
    for (size_t d = 0; d < hidden.size(); ++d) {
        for (size_t p = 0; p < hidden[d].size(); ++p) {
            if (hidden[d][p]) {
                // A hidden piece gets column -1 and no slot in mPieces, so the visible pieces
                // after it close up.
                mColumns[d].push_back(-1);
            } else {
                // The next column is the number of visible pieces so far: flags {false, true,
                // false} give columns 0, -1, 1 and mPieces {0, 2}.
                mColumns[d].push_back(static_cast<int>(mPieces[d].size()));
                mPieces[d].push_back(static_cast<int>(p));
            }
        }
        mVisible[d] = static_cast<int>(mPieces[d].size());
        mMaxColumns = std::max(mMaxColumns, mVisible[d]);
    }
}

int VisibilityTable::columnOf(int drawing, int piece) const {
    if (drawing < 0 || drawing >= drawings() || piece < 0 ||
        piece >= static_cast<int>(mColumns[drawing].size()))
        return -1;
    return mColumns[drawing][piece];
}

int VisibilityTable::pieceAt(int drawing, int column) const {
    // mVisible[drawing] equals mPieces[drawing].size(), so this check keeps the index inside
    // mPieces.
    if (drawing < 0 || drawing >= drawings() || column < 0 || column >= mVisible[drawing])
        return -1;
    return mPieces[drawing][column];
}

} // namespace plaquet
