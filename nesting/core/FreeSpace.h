// The fixed part of a nesting problem made ready for many collision tests:
// the region shrunk and the obstacles grown by half the gap, a grid whose
// cells know whether they lie wholly inside the free space, on its edge or
// wholly outside, and a bucket index of the obstacles.
#pragma once

#include "libs/linefunc/PreparedContour.h"
#include "nesting/core/NestProblem.h"

#include <cstdint>
#include <vector>

namespace plaquet::nesting {

/// One piece type, foot and turn, ready to be placed anywhere by offsets.
struct Variant {
    int type = 0;
    Foot foot = kLeft;
    double rotation = 0;
    double area = 0;
    int minQuality = 0;
    Ring outline; // turned, as the result describes it
    Ring grown;   // grown by half the gap
    PreparedContour contour;
    Box box;        // of `grown`
    Box outlineBox; // of `outline`
    /// Circles inside `grown`, the first at its pole of inaccessibility.
    std::vector<Circle> circles;
    /// Points of `grown` (circle centres first, then spread boundary points)
    /// looked up in the cell grid to reject a position quickly.
    std::vector<Pt> samples;
};

class FreeSpace {
public:
    enum CellState : uint8_t { kInside = 0, kEdge = 1, kOutside = 2 };

    FreeSpace(const NestProblem& problem, double stripLength);

    double halfGap() const { return mHalf; }
    const Box& box() const { return mBox; }
    bool rectangular() const { return mRect; }

    int cols() const { return mCols; }
    int rows() const { return mRows; }
    double cellSize() const { return mCell; }
    double originX() const { return mBox.minX; }
    double originY() const { return mBox.minY; }
    int cellOf(double x, double y) const {
        int c = static_cast<int>((x - mBox.minX) * mInvCell);
        int r = static_cast<int>((y - mBox.minY) * mInvCell);
        c = c < 0 ? 0 : c >= mCols ? mCols - 1 : c;
        r = r < 0 ? 0 : r >= mRows ? mRows - 1 : r;
        return r * mCols + c;
    }
    CellState state(int cell) const { return static_cast<CellState>(mState[cell]); }
    /// True when every cell the box meets lies wholly inside the free space.
    bool boxAllInside(const Box& b) const;

    /// Exact test of a variant at (x, y) against the region's edge, the
    /// obstacles and the zones its grade must avoid.
    bool staticFree(const Variant& v, double x, double y) const;

    /// Area of the free region as the cutter counts it.
    double freeArea() const { return mFreeArea; }

private:
    double mHalf = 0;
    Box mBox;
    bool mRect = false;
    std::vector<PreparedContour> mRegion; // even-odd
    std::vector<PreparedContour> mObstacles;
    std::vector<Box> mObstacleBoxes;
    struct Zone {
        int quality;
        PreparedContour contour;
        Box box;
    };
    std::vector<Zone> mZones;
    int mCols = 1, mRows = 1;
    double mCell = 1, mInvCell = 1;
    std::vector<uint8_t> mState;
    std::vector<uint32_t> mNotInside; // summed-area table, (rows+1) x (cols+1)
    double mFreeArea = 0;
};

/// Builds the variants of every type, foot and allowed turn with copies to
/// place.
std::vector<Variant> makeVariants(const NestProblem& problem, double halfGap);

/// The pieces placed so far over a FreeSpace, with a bucket index of their
/// boxes and a count per grid cell of the placed circles that cover it (one
/// more for a cell wholly outside the free space).
class Layout {
public:
    Layout(const FreeSpace& space, const std::vector<Variant>& variants);

    struct Item {
        int variant = -1;
        double x = 0, y = 0;
    };

    /// True when the variant fits at (x, y): the quick rejects first (grid
    /// cells, circles), the exact contour tests last.
    bool fits(int variant, double x, double y) const;
    int add(int variant, double x, double y);
    void remove(int id);

    const std::vector<Item>& items() const { return mItems; }
    bool alive(int id) const { return mItems[id].variant >= 0; }
    int count() const { return mCount; }
    double placedArea() const { return mArea; }
    /// Right end of the placed pieces' outlines (strip length).
    double rightEnd() const;
    Box itemBox(int id) const;

    /// Strip problems: nothing may reach beyond this x.
    double limitX = 1e300;

private:
    void coverCells(const Item& it, int delta);
    int bucketOf(double x, double y) const;

    const FreeSpace* mSpace;
    const std::vector<Variant>* mVariants;
    std::vector<Item> mItems;
    std::vector<int> mFreeIds;
    int mCount = 0;
    double mArea = 0;
    std::vector<uint16_t> mCovered;
    int mBCols = 1, mBRows = 1;
    double mBucket = 1;
    std::vector<std::vector<int>> mBuckets;
    mutable std::vector<uint32_t> mStamp;
    mutable uint32_t mStampNow = 0;
};

} // namespace plaquet::nesting
