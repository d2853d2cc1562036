// Machine millimetres to projector pixels through the calibration grid, and
// the projector tiles. The one conversion used by the projector window, the
// canvas and plaquet-tool map.
#pragma once

#include "projection/core/ProjectorCalibration.h"

#include <cmath>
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
/// The same, worked out as that intersection with its three divisions (the
/// reference the tests hold `mapWithCell` to; they differ at most where the
/// result lies within rounding of a half pixel).
std::optional<ProjectorPx> mapWithCellByIntersection(const CalibrationCell& cell, double xMm, double yMm);

/// A cell's numbers as the mapping reads them. The two lines meet where
/// each is at the other's fraction: at the bilinear point
/// A + fx (B - A) + fy (C - A) + fx fy (A - B - C + D), which is worked out
/// without a division (the fractions by stored reciprocals); only the
/// lines' cross product is formed for the parallel test. The tracer maps
/// every sample of every piece through here.
struct CellMath {
    double x0 = 0, y0 = 0, w = 0, h = 0;
    double invW = 0, invH = 0;
    double ax = 0, ay = 0; ///< corner A
    double ux = 0, uy = 0; ///< B - A
    double vx = 0, vy = 0; ///< C - A
    double kx = 0, ky = 0; ///< A - B - C + D
    static CellMath of(const CalibrationCell& c);
    std::optional<ProjectorPx> map(double xMm, double yMm) const {
        if (w == 0 || h == 0)
            return std::nullopt;
        const double fx = (xMm - x0) * invW;
        const double fy = (yMm - y0) * invH;
        // Line 1 at the height fraction runs along l, line 2 at the width
        // fraction along m; they are parallel when l x m vanishes.
        const double lx = ux + fy * kx, ly = uy + fy * ky;
        const double mx = vx + fx * kx, my = vy + fx * ky;
        const double den = lx * my - ly * mx;
        if (!(std::fabs(den) >= 1e-13))
            return std::nullopt;
        const double ix = ax + fx * ux + fy * mx + 0.5, iy = ay + fx * uy + fy * my + 0.5;
        // Pixels far outside any screen (or not numbers) cannot be drawn.
        constexpr double kLimit = 1 << 29;
        if (!(std::fabs(ix) < kLimit && std::fabs(iy) < kLimit))
            return std::nullopt;
        return ProjectorPx{static_cast<int>(ix), static_cast<int>(iy)};
    }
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
        // Where that cell is the first qualifying one, x in (xLo, xHi] and
        // y in (yLo, yHi], and its numbers when its corners lie in one tile
        // (none: the search runs).
        double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
        const CellMath* math = nullptr;
    };
    std::optional<ProjectorPx> map(double xMm, double yMm, Hint* hint) const {
        // The hinted cell is confirmed by four comparisons, inline: the
        // tracer maps every sample of every piece, most in the cell of the
        // sample before.
        if (hint && hint->math && xMm > hint->xLo && xMm <= hint->xHi && yMm > hint->yLo &&
            yMm <= hint->yHi)
            if (auto p = hint->math->map(xMm, yMm))
                return p;
        return search(xMm, yMm, hint);
    }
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
    std::optional<ProjectorPx> search(double xMm, double yMm, Hint* hint) const;
    void setHint(Hint& hint, int row, int column) const;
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
