// Machine millimetres to projector pixels through the calibration grid, and
// the projector tiles. The one conversion used by the projector window, the
// canvas and plaquet-tool map.
#pragma once

#include "projection/core/ProjectorCalibration.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace plaquet {

/// A pixel of the combined projector canvas (all tiles side by side).
struct ProjectorPx {
    int x = 0;
    int y = 0;
    bool operator==(const ProjectorPx&) const = default;
};

/// Tile column of a pixel x: the smallest k with x <= (k + 1) * tileWidth - 1,
/// capped at columns - 1; 0 with one column; columns - 1 with none. Inline
/// and, for the few tiles a projector rig has, without a division: the
/// tracer asks twice for every sample.
inline int tileIndex(int px, int tileCount, int tileSizePx) {
    if (tileCount <= 0)
        return tileCount - 1;
    if (tileCount == 1 || px < 0)
        return 0;
    if (tileSizePx <= 0) // no pixel satisfies px <= (k + 1) * size - 1
        return tileCount - 1;
    if (tileCount > 4)
        return px / tileSizePx < tileCount - 1 ? px / tileSizePx : tileCount - 1;
    int k = 0;
    for (int64_t edge = tileSizePx; k < tileCount - 1 && px >= edge; edge += tileSizePx)
        ++k;
    return k;
}

/// Maps one point with one cell: the intersection of the line at the point's
/// height fraction (A-C to B-D) with the line at its width fraction (A-B to
/// C-D), rounded half up and cut. Fails for parallel lines (denominator below
/// 1e-13), for a cell without extent in mm and for results outside int range.
std::optional<ProjectorPx> mapWithCell(const CalibrationCell& cell, double xMm, double yMm);

/// A cell's numbers as the mapping reads them (the same arithmetic as
/// mapWithCell, without converting the corners at every sample).
struct CellMath {
    double x0 = 0, y0 = 0, w = 0, h = 0;
    double px[4] = {}, py[4] = {};
    static CellMath of(const CalibrationCell& c);
    std::optional<ProjectorPx> map(double xMm, double yMm) const;
};

/// lower_bound over a non-decreasing array through a table of buckets over
/// its value range: the bucket gives a start no later than the answer, and a
/// short forward walk finds the exact first element not below the value.
class EdgeIndex {
public:
    void build(const double* values, int count);
    int lowerBound(const double* values, double v) const {
        if (mCount == 0 || !(v > values[0]))
            return 0;
        if (v > values[mCount - 1])
            return mCount;
        double k = (v - values[0]) * mInvStep;
        int bucket = k < 1 ? 0 : (k >= mBuckets ? mBuckets - 1 : int(k) - 1);
        int i = mFirst[bucket];
        while (values[i] < v)
            ++i;
        return i;
    }

private:
    int mCount = 0;
    int mBuckets = 0;
    double mInvStep = 0;
    std::vector<int> mFirst; // lower_bound of each bucket's start value
};

class ProjectorMap {
public:
    ProjectorMap() = default;
    explicit ProjectorMap(const ProjectorCalibrationData& data);

    const ProjectorCalibration& block() const { return mBlock; }
    bool hasGrid() const { return mRows > 0 && mColumns > 0; }

    /// The pixel of (x, y) mm, mm offsets already added, pixel offsets not
    /// yet: the first qualifying cell in row-by-row order whose corners lie
    /// in one tile maps it; a cell straddling two tiles is replaced by its
    /// left, then its right neighbour when their result stays in their tile.
    /// Cells found from the running maxima of the cell edges.
    std::optional<ProjectorPx> map(double xMm, double yMm) const { return map(xMm, yMm, nullptr); }
    /// The row and column where the last search began. Samples along a
    /// contour mostly fall in the cell of their predecessor; with a hint that
    /// cell is confirmed as the first qualifying one by four comparisons (the
    /// same answer as without it).
    struct Hint {
        int row = -1;
        int column = -1;
    };
    std::optional<ProjectorPx> map(double xMm, double yMm, Hint* hint) const;
    /// The same answer by visiting every cell in order (the reference).
    std::optional<ProjectorPx> mapByScan(double xMm, double yMm) const;

    /// Adds the mm offsets, maps and adds the pixel offsets: what every
    /// drawing and measuring step uses.
    std::optional<ProjectorPx> mapWithOffsets(double xMm, double yMm, Hint* hint = nullptr) const {
        auto p = map(xMm + mBlock.offsetXMm, yMm + mBlock.offsetYMm, hint);
        if (p) {
            p->x += mBlock.offsetXPx;
            p->y += mBlock.offsetYPx;
        }
        return p;
    }

    int tileColumn(int px) const { return tileIndex(px, mBlock.tileColumns, mBlock.tileWidth); }
    int tileRow(int py) const { return tileIndex(py, mBlock.tileRows, mBlock.tileHeight); }

private:
    std::optional<ProjectorPx> tryCell(int row, int column, double xMm, double yMm) const;
    std::optional<ProjectorPx> mapInTile(int index, double xMm, double yMm) const;
    bool xQualifies(int index, int column, double xMm) const {
        return column == mColumns - 1 || xMm <= mCells[index].x1Mm;
    }
    bool yQualifies(int index, int row, double yMm) const {
        return row == mRows - 1 || yMm <= mCells[index].y1Mm;
    }

    ProjectorCalibration mBlock;
    std::vector<CalibrationCell> mCells;
    std::vector<CellMath> mMath;
    std::vector<uint8_t> mInOneTile; // per cell: all four corners in one tile
    int mRows = 0;
    int mColumns = 0;
    // Running maximum of the right edges along each row (rows x columns),
    // of the bottom edges over the rows, and each row's smallest and largest
    // bottom edge.
    std::vector<double> mRowRunMaxX1;
    std::vector<double> mRunMaxRowY1;
    std::vector<double> mRowMinY1;
    std::vector<double> mRowMaxY1;
    EdgeIndex mRowIndex;
    std::vector<EdgeIndex> mColumnIndex; // per row
};

} // namespace plaquet
