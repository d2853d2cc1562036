// A closed contour made ready for many overlap tests: its box, a grid of its
// segments for contact queries, and bands of its segments for point-inside
// queries. Built once for a piece that stays put (or moves only by
// translation, passed as an offset to the test).
#pragma once

#include "libs/linefunc/LineSegment.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plaquet {

class PreparedContour {
public:
    PreparedContour() = default;
    /// The segments in order; a gap between the last end and the first start
    /// is closed by an extra segment so that inside and outside are defined.
    explicit PreparedContour(std::span<const LineSegment> segments);

    bool empty() const { return mSegs.empty(); }
    size_t size() const { return mSegs.size(); }
    double minX() const { return mMinX; }
    double minY() const { return mMinY; }
    double maxX() const { return mMaxX; }
    double maxY() const { return mMaxY; }
    const std::vector<LineSegment>& segments() const { return mSegs; }

    /// True when any segment of this contour shares a point with the segment
    /// (x0, y0)-(x1, y1).
    bool touchesSegment(double x0, double y0, double x1, double y1) const;
    /// False when no segment can meet the box: it misses the contour's box or
    /// covers only empty cells. One lookup, for skipping whole runs.
    bool mayTouchBox(double minX, double minY, double maxX, double maxY) const;
    /// True when the point lies strictly inside (points on the boundary may go
    /// either way; callers test contact first).
    bool containsPoint(double x, double y) const;

    /// Consecutive segments grouped in runs with their common box, so that a
    /// caller can skip whole runs far from the other contour.
    struct Run {
        uint32_t first, count;
        double minX, minY, maxX, maxY;
    };
    const std::vector<Run>& runs() const { return mRuns; }

private:
    int cellColumn(double x) const {
        const double c = (x - mMinX) * mInvCellW;
        return c < 1 ? 0 : c >= mCols - 1 ? mCols - 1 : static_cast<int>(c);
    }
    int cellRow(double y) const {
        const double r = (y - mMinY) * mInvCellH;
        return r < 1 ? 0 : r >= mRows - 1 ? mRows - 1 : static_cast<int>(r);
    }

    // A segment as a cell keeps it: its box first, for the quick reject.
    struct BoxedSegment {
        double minX, minY, maxX, maxY;
        LineSegment s;
    };

    std::vector<LineSegment> mSegs;
    std::vector<Run> mRuns;
    double mMinX = 0, mMinY = 0, mMaxX = 0, mMaxY = 0;
    // Grid of cells over the box; cell (c, r) holds copies of the segments
    // whose box meets it, in mCellItems[mCellStart[i] .. mCellStart[i + 1]),
    // so that a query reads one cell's segments from consecutive memory.
    int mCols = 1, mRows = 1;
    double mCellW = 1, mCellH = 1, mInvCellW = 1, mInvCellH = 1;
    std::vector<uint32_t> mCellStart;
    std::vector<BoxedSegment> mCellItems;
    // Summed-area table of non-empty cells, (mRows + 1) x (mCols + 1).
    std::vector<uint32_t> mOccupied;
    // Horizontal bands (the grid rows): band r lists each segment whose y
    // range meets it exactly once, for the crossing count.
    std::vector<uint32_t> mBandStart, mBandItems;
};

} // namespace plaquet
