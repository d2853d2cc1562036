// The grid mapping from millimetres to projector pixels and its fast cell search.
#include "projection/core/ProjectorMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plaquet {

// Values must be non-decreasing. With four buckets per value over [first, last], mFirst[b] is the
// first index whose value is not below bucket b's start. For example, {0, 10, 20} gives 12 buckets
// each 20/12 wide, and bucket 8, starting at 13.33, holds index 2.
void EdgeIndex::build(const double* values, int count) {
    mCount = count;
    mFirst.clear();
    mBuckets = 0;
    if (count == 0)
        return;
    const double lo = values[0], hi = values[count - 1];
    const double span = hi - lo;
    if (!(span > 0) || !std::isfinite(span)) {
        // One value (or none usable): every lookup starts at the front.
        mBuckets = 1;
        mInvStep = 0;
        mFirst.assign(1, 0);
        return;
    }
    mBuckets = 4 * count;
    mInvStep = mBuckets / span;
    mFirst.resize(mBuckets);
    int i = 0;
    for (int b = 0; b < mBuckets; ++b) {
        const double start = lo + b / mInvStep;
        while (i < count && values[i] < start)
            ++i;
        // The cap keeps the walk's start inside the array if rounding puts a bucket start above
        // the last value. lowerBound walks only for values not above that last value, so the walk
        // still stops.
        mFirst[b] = std::min(i, count - 1);
    }
}

// Corners A(0,0), B(10,0), C(0,10), D(10,10) over 0..10 mm give u = (10,0), v = (0,10) and k = 0.
// The point (5,5) mm then maps to 5.5, 5.5 before the cut, which is pixel (5,5). A zero extent
// stores a zero reciprocal, which map never uses because it rejects such a cell first.
CellMath CellMath::of(const CalibrationCell& c) {
    CellMath m;
    m.x0 = c.x0Mm;
    m.y0 = c.y0Mm;
    m.w = c.x1Mm - c.x0Mm;
    m.h = c.y1Mm - c.y0Mm;
    m.invW = m.w != 0 ? 1 / m.w : 0;
    m.invH = m.h != 0 ? 1 / m.h : 0;
    const double ax = c.pxX[0], bx = c.pxX[1], cx = c.pxX[2], dx = c.pxX[3];
    const double ay = c.pxY[0], by = c.pxY[1], cy = c.pxY[2], dy = c.pxY[3];
    m.ax = ax;
    m.ay = ay;
    m.ux = bx - ax;
    m.uy = by - ay;
    m.vx = cx - ax;
    m.vy = cy - ay;
    m.kx = ax - bx - cx + dx;
    m.ky = ay - by - cy + dy;
    return m;
}

namespace {
// Pixels far outside any screen (or not numbers) cannot be drawn.
std::optional<ProjectorPx> pixelOf(double ix, double iy) {
    // The 2^29 bound keeps the cast to int in range, and the negated test also rejects NaN.
    constexpr double kLimit = 1 << 29;
    if (!(std::fabs(ix) < kLimit && std::fabs(iy) < kLimit))
        return std::nullopt;
    return ProjectorPx{static_cast<int>(ix), static_cast<int>(iy)};
}
} // namespace

std::optional<ProjectorPx> mapWithCell(const CalibrationCell& c, double xMm, double yMm) {
    return CellMath::of(c).map(xMm, yMm);
}

std::optional<ProjectorPx> mapWithCellByIntersection(const CalibrationCell& c, double xMm, double yMm) {
    const double w = c.x1Mm - c.x0Mm, h = c.y1Mm - c.y0Mm;
    if (w == 0 || h == 0)
        return std::nullopt;
    const double fx = (xMm - c.x0Mm) / w;
    const double fy = (yMm - c.y0Mm) / h;
    const double ax = c.pxX[0], bx = c.pxX[1], cx = c.pxX[2], dx = c.pxX[3];
    const double ay = c.pxY[0], by = c.pxY[1], cy = c.pxY[2], dy = c.pxY[3];
    // p1-p2 joins edge A-C to edge B-D at height fraction fy, and q1-q2 joins A-B to C-D at width
    // fraction fx; t places their crossing along p1-p2.
    const double p1x = ax + fy * (cx - ax), p1y = ay + fy * (cy - ay);
    const double p2x = bx + fy * (dx - bx), p2y = by + fy * (dy - by);
    const double q1x = ax + fx * (bx - ax), q1y = ay + fx * (by - ay);
    const double q2x = cx + fx * (dx - cx), q2y = cy + fx * (dy - cy);
    const double den = (p1x - p2x) * (q1y - q2y) - (p1y - p2y) * (q1x - q2x);
    if (!(std::fabs(den) >= 1e-13))
        return std::nullopt;
    const double t = ((p1x - q1x) * (q1y - q2y) - (p1y - q1y) * (q1x - q2x)) / den;
    // Adding 0.5 and cutting rounds half up for non-negative results; a negative result is cut
    // toward zero, so -1.7 gives -1.
    return pixelOf(p1x + t * (p2x - p1x) + 0.5, p1y + t * (p2y - p1y) + 0.5);
}

ProjectorMap::ProjectorMap(const ProjectorCalibrationData& data) : mBlock(data.block) {
    const uint64_t claimed = data.block.claimedCells();
    // On a mismatch, rows and columns stay 0, so hasGrid is false and every lookup returns
    // nothing.
    if (claimed == 0 || data.grid.size() != claimed)
        return;
    mRows = data.block.gridRows;
    mColumns = data.block.gridColumns;
    mCells = data.grid;
    const size_t n = mCells.size();
    mInOneTile.resize(n);
    mMath.resize(n);
    for (size_t i = 0; i < n; ++i)
        mMath[i] = CellMath::of(mCells[i]);
    for (size_t i = 0; i < n; ++i) {
        const CalibrationCell& c = mCells[i];
        bool one = true;
        for (int k = 1; k < 4; ++k)
            one = one && tileColumn(c.pxX[k]) == tileColumn(c.pxX[0]) &&
                  tileRow(c.pxY[k]) == tileRow(c.pxY[0]);
        mInOneTile[i] = one;
    }
    mRowRunMaxX1.resize(n);
    mRunMaxRowY1.resize(mRows);
    mRowMinY1.resize(mRows);
    mRowMaxY1.resize(mRows);
    // The bottom-edge maximum runs across rows and never falls, as EdgeIndex requires, while the
    // right-edge maximum restarts with each row. std::max keeps its first argument against a NaN
    // edge, so a NaN edge leaves the maxima unchanged.
    double runY = -std::numeric_limits<double>::infinity();
    for (int r = 0; r < mRows; ++r) {
        double runX = -std::numeric_limits<double>::infinity();
        double minY = std::numeric_limits<double>::infinity();
        double maxY = -std::numeric_limits<double>::infinity();
        for (int c = 0; c < mColumns; ++c) {
            const CalibrationCell& cell = mCells[size_t(r) * mColumns + c];
            runX = std::max(runX, cell.x1Mm);
            mRowRunMaxX1[size_t(r) * mColumns + c] = runX;
            // A bottom edge that is not a number never qualifies: its row
            // is then checked cell by cell.
            minY = std::isnan(cell.y1Mm) ? -std::numeric_limits<double>::infinity() : std::min(minY, cell.y1Mm);
            maxY = std::max(maxY, cell.y1Mm);
        }
        mRowMinY1[r] = minY;
        mRowMaxY1[r] = maxY;
        runY = std::max(runY, maxY);
        mRunMaxRowY1[r] = runY;
    }
    mRowIndex.build(mRunMaxRowY1.data(), mRows);
    mColumnIndex.resize(mRows);
    for (int r = 0; r < mRows; ++r)
        mColumnIndex[r].build(mRowRunMaxX1.data() + size_t(r) * mColumns, mColumns);
}

// A neighbour counts only if its own corners lie in one tile and the pixel it maps to lands in
// that same tile.
std::optional<ProjectorPx> ProjectorMap::mapInTile(int index, double xMm, double yMm) const {
    if (!mInOneTile[index])
        return std::nullopt;
    const auto p = mMath[index].map(xMm, yMm);
    if (!p)
        return std::nullopt;
    const CalibrationCell& c = mCells[index];
    if (tileColumn(p->x) != tileColumn(c.pxX[0]) || tileRow(p->y) != tileRow(c.pxY[0]))
        return std::nullopt;
    return p;
}

std::optional<ProjectorPx> ProjectorMap::tryCell(int row, int column, double xMm, double yMm) const {
    const int index = row * mColumns + column;
    // An in-tile cell that fails to map returns nothing at once, without trying its neighbours.
    if (mInOneTile[index])
        return mMath[index].map(xMm, yMm);
    if (column > 0)
        if (auto p = mapInTile(index - 1, xMm, yMm))
            return p;
    if (column + 1 < mColumns)
        if (auto p = mapInTile(index + 1, xMm, yMm))
            return p;
    return std::nullopt;
}

std::optional<ProjectorPx> ProjectorMap::mapByScan(double xMm, double yMm) const {
    if (!hasGrid() || !std::isfinite(xMm) || !std::isfinite(yMm))
        return std::nullopt;
    for (int r = 0; r < mRows; ++r)
        for (int c = 0; c < mColumns; ++c) {
            const int index = r * mColumns + c;
            if (!xQualifies(index, c, xMm) || !yQualifies(index, r, yMm))
                continue;
            if (auto p = tryCell(r, c, xMm, yMm))
                return p;
        }
    return std::nullopt;
}

void ProjectorMap::setHint(Hint& hint, int r, int c) const {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const int lastRow = mRows - 1, lastColumn = mColumns - 1;
    const double* runX = mRowRunMaxX1.data() + size_t(r) * mColumns;
    hint.row = r;
    hint.column = c;
    // The cell is where the search would begin when y and x lie between the
    // running maxima before and at it, and the first qualifying one when its
    // whole row qualifies on y.
    hint.yLo = r == 0 ? -kInf : mRunMaxRowY1[r - 1];
    // The last row takes any y, because the row lookup is capped at it and it qualifies on every
    // y.
    hint.yHi = r == lastRow ? kInf : std::min(mRunMaxRowY1[r], mRowMinY1[r]);
    hint.xLo = c == 0 ? -kInf : runX[c - 1];
    // Within (runX[c-1], runX[c]] the maximum rises at c, so runX[c] is this cell's own right edge
    // and x passes its test. For example, runX {10, 10, 25} with x = 18 gives column 2, whose
    // right edge is 25.
    hint.xHi = c == lastColumn ? kInf : runX[c];
    const int index = r * mColumns + c;
    // A straddling cell gets no numbers, since tryCell's neighbour rule decides it and the hint
    // path does not repeat that rule.
    hint.math = mInOneTile[index] ? &mMath[index] : nullptr;
}

std::optional<ProjectorPx> ProjectorMap::search(double xMm, double yMm, Hint* hint) const {
    if (!hasGrid() || !std::isfinite(xMm) || !std::isfinite(yMm))
        return std::nullopt;
    const int lastRow = mRows - 1, lastColumn = mColumns - 1;
    // Rows before the first whose running bottom-edge maximum reaches y hold
    // no cell with y <= y1; the last row qualifies whatever y is.
    int r = mRowIndex.lowerBound(mRunMaxRowY1.data(), yMm);
    // Above every running maximum the lookup returns mRows; for example, {10, 20, 30} with y = 35
    // gives 3, which is capped to row 2.
    r = std::min(r, lastRow);
    for (; r < mRows; ++r) {
        // A row whose largest bottom edge is below y has no cell that passes the y test.
        if (r != lastRow && yMm > mRowMaxY1[r])
            continue;
        // In that case every cell passes on y and only x is checked.
        const bool wholeRow = r == lastRow || yMm <= mRowMinY1[r];
        // Likewise the cells before the first whose running right-edge
        // maximum reaches x fail the x test (all but the last column).
        int c = mColumnIndex[r].lowerBound(mRowRunMaxX1.data() + size_t(r) * mColumns, xMm);
        c = std::min(c, lastColumn);
        // Because it is rewritten for each row visited, the hint ends on the start cell of the row
        // where the search stopped.
        if (hint)
            setHint(*hint, r, c);
        for (; c < mColumns; ++c) {
            const int index = r * mColumns + c;
            if (!xQualifies(index, c, xMm) || (!wholeRow && !yQualifies(index, r, yMm)))
                continue;
            // A cell that fails to map does not end the search: later cells and rows are still
            // tried, which is why a hinted cell that fails must fall back to this search.
            if (auto p = tryCell(r, c, xMm, yMm))
                return p;
        }
    }
    return std::nullopt;
}

} // namespace plaquet
