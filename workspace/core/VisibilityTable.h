// Which pieces of each drawing have a cell in the piece library, and in
// which column: hidden pieces get none and the others close up.
#pragma once

#include <vector>

namespace plaquet {

class VisibilityTable {
public:
    /// `hidden[d][p]` is the hidden flag of piece p of drawing d.
    void rebuild(const std::vector<std::vector<bool>>& hidden);

    int drawings() const { return static_cast<int>(mColumns.size()); }
    /// Visible column of a piece, -1 when hidden or out of range.
    int columnOf(int drawing, int piece) const;
    /// Piece index shown in a visible column, -1 when none.
    int pieceAt(int drawing, int column) const;
    /// Number of visible pieces of each drawing.
    const std::vector<int>& visibleCounts() const { return mVisible; }
    int maxColumns() const { return mMaxColumns; }

private:
    std::vector<std::vector<int>> mColumns; // per drawing, per piece
    std::vector<std::vector<int>> mPieces;  // per drawing, per visible column
    std::vector<int> mVisible;
    int mMaxColumns = 0;
};

} // namespace plaquet
