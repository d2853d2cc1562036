// Grid and band index of a closed contour; see PreparedContour.h.
#include "libs/linefunc/PreparedContour.h"

#include "libs/linefunc/ExactPredicates.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

namespace {

// Segments per Run, so a caller can reject eight segments with one box test.
constexpr uint32_t kRunLength = 8;
// Cap on both columns and rows, so the grid never exceeds 256 × 256 cells however many segments
// there are.
constexpr int kMaxCells = 256;

} // namespace

PreparedContour::PreparedContour(std::span<const LineSegment> segments)
    : mSegs(segments.begin(), segments.end()) {
    if (mSegs.empty())
        return;
    const LineSegment& first = mSegs.front();
    // last is a copy because the push_back below may reallocate mSegs and invalidate references
    // into it.
    const LineSegment last = mSegs.back();
    if (last.x1 != first.x0 || last.y1 != first.y0)
        mSegs.push_back({last.x1, last.y1, first.x0, first.y0});

    const uint32_t n = static_cast<uint32_t>(mSegs.size());
    for (uint32_t i = 0; i < n; i += kRunLength) {
        Run run{i, std::min(kRunLength, n - i), INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (uint32_t k = i; k < i + run.count; ++k) {
            const LineSegment& s = mSegs[k];
            run.minX = std::min({run.minX, s.x0, s.x1});
            run.minY = std::min({run.minY, s.y0, s.y1});
            run.maxX = std::max({run.maxX, s.x0, s.x1});
            run.maxY = std::max({run.maxY, s.y0, s.y1});
        }
        mRuns.push_back(run);
    }
    // The contour box is the union of the run boxes.
    mMinX = mRuns.front().minX;
    mMinY = mRuns.front().minY;
    mMaxX = mRuns.front().maxX;
    mMaxY = mRuns.front().maxY;
    for (const Run& r : mRuns) {
        mMinX = std::min(mMinX, r.minX);
        mMinY = std::min(mMinY, r.minY);
        mMaxX = std::max(mMaxX, r.maxX);
        mMaxY = std::max(mMaxY, r.maxY);
    }

    // About four cells per segment, shaped after the box.
    const double w = mMaxX - mMinX, h = mMaxY - mMinY;
    // Columns and rows follow the box shape so that their product is about 4n. For example, n =
    // 100, w = 200, h = 50 gives aspect 4, 40 columns and 10 rows, 400 cells. A zero width or
    // height forces one column or row and a cell size of 1, which keeps the inverse finite.
    const double aspect = (w > 0 && h > 0) ? w / h : 1.0;
    mCols = std::clamp(static_cast<int>(std::lround(std::sqrt(4.0 * n * aspect))), 1, kMaxCells);
    mRows = std::clamp(static_cast<int>(std::lround(std::sqrt(4.0 * n / aspect))), 1, kMaxCells);
    if (w <= 0)
        mCols = 1;
    if (h <= 0)
        mRows = 1;
    mCellW = w > 0 ? w / mCols : 1.0;
    mCellH = h > 0 ? h / mRows : 1.0;
    mInvCellW = 1.0 / mCellW;
    mInvCellH = 1.0 / mCellH;

    // Cell and band lists are built in two passes. First each segment is counted, at index + 1, in
    // every cell and band its box covers. Prefix sums then turn the counts into start offsets, and
    // a second pass places the items using a fill pointer per list.
    const size_t cells = static_cast<size_t>(mCols) * mRows;
    mCellStart.assign(cells + 1, 0);
    mBandStart.assign(static_cast<size_t>(mRows) + 1, 0);
    auto forEachCell = [&](const LineSegment& s, auto&& onCell, auto&& onBand) {
        const int c0 = cellColumn(std::min(s.x0, s.x1)), c1 = cellColumn(std::max(s.x0, s.x1));
        const int r0 = cellRow(std::min(s.y0, s.y1)), r1 = cellRow(std::max(s.y0, s.y1));
        for (int r = r0; r <= r1; ++r) {
            onBand(r);
            for (int c = c0; c <= c1; ++c)
                onCell(static_cast<size_t>(r) * mCols + c);
        }
    };
    for (const LineSegment& s : mSegs)
        forEachCell(
            s, [&](size_t cell) { ++mCellStart[cell + 1]; },
            [&](int band) { ++mBandStart[band + 1]; });
    for (size_t i = 0; i < cells; ++i)
        mCellStart[i + 1] += mCellStart[i];
    for (int i = 0; i < mRows; ++i)
        mBandStart[i + 1] += mBandStart[i];
    mCellItems.resize(mCellStart.back());
    mBandItems.resize(mBandStart.back());
    // Fill pointers start at each list's start offset and end at the next list's start.
    std::vector<uint32_t> cellFill(mCellStart.begin(), mCellStart.end() - 1);
    std::vector<uint32_t> bandFill(mBandStart.begin(), mBandStart.end() - 1);
    for (uint32_t i = 0; i < n; ++i)
        forEachCell(
            mSegs[i],
            [&](size_t cell) {
                const LineSegment& g = mSegs[i];
                mCellItems[cellFill[cell]++] = {std::min(g.x0, g.x1), std::min(g.y0, g.y1),
                                                std::max(g.x0, g.x1), std::max(g.y0, g.y1), g};
            },
            [&](int band) { mBandItems[bandFill[band]++] = i; });
    // Summed-area table with an extra zero row and column: entry (r + 1, c + 1) counts the
    // occupied cells in rows 0..r and columns 0..c.
    const size_t stride = static_cast<size_t>(mCols) + 1;
    mOccupied.assign(stride * (mRows + 1), 0);
    for (int r = 0; r < mRows; ++r)
        for (int c = 0; c < mCols; ++c) {
            const size_t cell = static_cast<size_t>(r) * mCols + c;
            const uint32_t here = mCellStart[cell + 1] > mCellStart[cell] ? 1 : 0;
            mOccupied[(r + 1) * stride + c + 1] = here + mOccupied[r * stride + c + 1] +
                                                  mOccupied[(r + 1) * stride + c] -
                                                  mOccupied[r * stride + c];
        }
}

// The box is clamped to the grid. The occupied cells in rows r0..r1-1 and columns c0..c1-1 number
// S(r1,c1) - S(r0,c1) - S(r1,c0) + S(r0,c0), and comparing the two sums tests this for non-zero
// without unsigned negatives. Whole cells are counted, so true only means a segment may be near.
bool PreparedContour::mayTouchBox(double minX, double minY, double maxX, double maxY) const {
    if (mSegs.empty() || maxX < mMinX || minX > mMaxX || maxY < mMinY || minY > mMaxY)
        return false;
    const size_t c0 = cellColumn(minX), c1 = cellColumn(maxX) + 1;
    const size_t r0 = cellRow(minY), r1 = cellRow(maxY) + 1;
    const size_t stride = static_cast<size_t>(mCols) + 1;
    return mOccupied[r1 * stride + c1] + mOccupied[r0 * stride + c0] !=
           mOccupied[r0 * stride + c1] + mOccupied[r1 * stride + c0];
}

// Only cells under the query segment's box are visited. A segment stored in several of them may be
// tested more than once, which costs time but not correctness, since the first contact returns.
bool PreparedContour::touchesSegment(double x0, double y0, double x1, double y1) const {
    const double qMinX = std::min(x0, x1), qMaxX = std::max(x0, x1);
    const double qMinY = std::min(y0, y1), qMaxY = std::max(y0, y1);
    if (mSegs.empty() || qMaxX < mMinX || qMinX > mMaxX || qMaxY < mMinY || qMinY > mMaxY)
        return false;
    const int c0 = cellColumn(qMinX), c1 = cellColumn(qMaxX);
    const int r0 = cellRow(qMinY), r1 = cellRow(qMaxY);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = static_cast<size_t>(r) * mCols + c;
            const BoxedSegment* it = mCellItems.data() + mCellStart[cell];
            const BoxedSegment* end = mCellItems.data() + mCellStart[cell + 1];
            for (; it != end; ++it) {
                if (it->maxX < qMinX || it->minX > qMaxX || it->maxY < qMinY || it->minY > qMaxY)
                    continue;
                const LineSegment& s = it->s;
                if (segmentsTouch(s.x0, s.y0, s.x1, s.y1, x0, y0, x1, y1))
                    return true;
            }
        }
    }
    return false;
}

// Only the point's band is scanned, because a segment spanning height y has a row range that
// includes y's row.
bool PreparedContour::containsPoint(double x, double y) const {
    if (mSegs.empty() || x < mMinX || x > mMaxX || y < mMinY || y > mMaxY)
        return false;
    // Crossings of the ray towards +x; the half-open test on y counts a
    // vertex on the ray once, and the exact orientation decides the side.
    const int band = cellRow(y);
    bool inside = false;
    for (uint32_t k = mBandStart[band]; k < mBandStart[band + 1]; ++k) {
        const LineSegment& s = mSegs[mBandItems[k]];
        // This skips segments with both ends above y or both at or below it, which drops
        // horizontal ones. A vertex at height y thus counts only with the segment that rises above
        // it.
        if ((s.y0 > y) == (s.y1 > y))
            continue;
        // A segment wholly left of the point cannot meet the ray.
        if (std::max(s.x0, s.x1) < x)
            continue;
        // Orienting each segment upward makes o > 0, the point on its left, mean the ray crosses
        // it. For example, segment (0,0)-(0,10) and point (-1,5) give a determinant of 10.
        const bool upward = s.y1 > s.y0;
        const int o = upward ? orient2d(s.x0, s.y0, s.x1, s.y1, x, y)
                             : orient2d(s.x1, s.y1, s.x0, s.y0, x, y);
        if (o > 0)
            inside = !inside;
    }
    return inside;
}

} // namespace plaquet
