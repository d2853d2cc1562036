// Placed pieces and their collision tests; see FreeSpace.h.
#include "nesting/core/FreeSpace.h"

#include "libs/linefunc/ContoursOverlap.h"

#include <algorithm>
#include <cmath>

namespace plaquet::nesting {

// The grid and bucket index are sized once from the free space and the variants, so both must
// outlive this Layout; it keeps only pointers to them.
Layout::Layout(const FreeSpace& space, const std::vector<Variant>& variants)
    : mSpace(&space), mVariants(&variants) {
    // Cells wholly outside the free space count as covered once for good:
    // the quick reject reads one array.
    mCovered.assign(static_cast<size_t>(space.cols()) * space.rows(), 0);
    // Cells wholly outside start at 1, so the quick reject in fits treats them exactly like cells
    // under a placed circle.
    for (size_t c = 0; c < mCovered.size(); ++c)
        mCovered[c] = space.state(static_cast<int>(c)) == FreeSpace::kOutside ? 1 : 0;
    // The largest side over all variants' grown boxes sets how coarse the buckets may be.
    double size = 0;
    for (const Variant& v : variants)
        size = std::max(size, std::max(v.box.maxX - v.box.minX, v.box.maxY - v.box.minY));
    const Box& b = space.box();
    // The 1e-6 floor keeps a zero-width or zero-height box from giving a zero bucket size or a
    // zero bucket count.
    const double w = std::max(b.maxX - b.minX, 1e-6), h = std::max(b.maxY - b.minY, 1e-6);
    // The bucket side is the largest of half the biggest piece, four grid cells and a size that
    // yields about 4096 buckets over the box. Example: a 2000 x 1000 box, largest piece side 300
    // and cell 10 give max(150, 40, 22.1) = 150, so 14 x 7 buckets.
    mBucket = std::max({size / 2, space.cellSize() * 4, std::sqrt(w * h / 4096)});
    mBCols = std::max(1, static_cast<int>(std::ceil(w / mBucket)));
    mBRows = std::max(1, static_cast<int>(std::ceil(h / mBucket)));
    mBuckets.resize(static_cast<size_t>(mBCols) * mBRows);
}

// Points beyond the box are clamped into the edge buckets. add, remove and fits all derive their
// bucket range from the same grown box, so they always agree on which buckets hold an id.
int Layout::bucketOf(double x, double y) const {
    const Box& b = mSpace->box();
    int c = static_cast<int>((x - b.minX) / mBucket);
    int r = static_cast<int>((y - b.minY) / mBucket);
    c = std::clamp(c, 0, mBCols - 1);
    r = std::clamp(r, 0, mBRows - 1);
    return r * mBCols + c;
}

// Only valid for a live id. A dead item has variant -1, which would index the variants out of
// range.
Box Layout::itemBox(int id) const {
    const Item& it = mItems[id];
    const Box& b = (*mVariants)[it.variant].box;
    return {b.minX + it.x, b.minY + it.y, b.maxX + it.x, b.maxY + it.y};
}

// Uses the outline box, not the grown box, so the half gap around the last piece is not counted.
// Returns 0 when nothing is placed.
double Layout::rightEnd() const {
    double end = 0;
    for (const Item& it : mItems)
        if (it.variant >= 0)
            end = std::max(end, (*mVariants)[it.variant].outlineBox.maxX + it.x);
    return end;
}

// A cell is counted only when its corner farthest from the circle's centre lies within the radius,
// so the cell is wholly inside the circle. Example: centre (5,5), r 4, cell [4,5]x[4,5] gives fx =
// fy = 1, and 2 <= 16 counts it. Calling with -1 undoes +1 exactly, because the circles and
// offsets are the same.
void Layout::coverCells(const Item& it, int delta) {
    const FreeSpace& s = *mSpace;
    const double cell = s.cellSize();
    for (const Circle& c0 : (*mVariants)[it.variant].circles) {
        const double cx = c0.x + it.x, cy = c0.y + it.y, r2 = c0.r * c0.r;
        // Clamped cell indices of the circle's box corners; the row is index / cols and the column
        // is index % cols.
        const int first = s.cellOf(cx - c0.r, cy - c0.r), last = s.cellOf(cx + c0.r, cy + c0.r);
        for (int row = first / s.cols(); row <= last / s.cols(); ++row)
            for (int col = first % s.cols(); col <= last % s.cols(); ++col) {
                const double x0 = s.originX() + col * cell, y0 = s.originY() + row * cell;
                const double fx = std::max(std::fabs(x0 - cx), std::fabs(x0 + cell - cx));
                const double fy = std::max(std::fabs(y0 - cy), std::fabs(y0 + cell - cy));
                if (fx * fx + fy * fy <= r2)
                    mCovered[static_cast<size_t>(row) * s.cols() + col] += delta;
            }
    }
}

// add does not test the fit, so callers check fits first. Freed ids are reused, so the ids of live
// pieces never change.
int Layout::add(int variant, double x, double y) {
    int id;
    if (!mFreeIds.empty()) {
        id = mFreeIds.back();
        mFreeIds.pop_back();
    } else {
        id = static_cast<int>(mItems.size());
        mItems.push_back({});
        // mStamp grows alongside mItems, so fits can index it by any id.
        mStamp.push_back(0);
    }
    mItems[id] = {variant, x, y};
    const Box b = itemBox(id);
    const int first = bucketOf(b.minX, b.minY), last = bucketOf(b.maxX, b.maxY);
    // The id is entered in every bucket its box meets, so a query that reaches any part of the
    // piece finds it.
    for (int r = first / mBCols; r <= last / mBCols; ++r)
        for (int c = first % mBCols; c <= last % mBCols; ++c)
            mBuckets[static_cast<size_t>(r) * mBCols + c].push_back(id);
    coverCells(mItems[id], 1);
    mArea += (*mVariants)[variant].area;
    ++mCount;
    return id;
}

// The id must be live. The bucket range is recomputed from the same box add used, so the id is
// present in each bucket visited.
void Layout::remove(int id) {
    const Box b = itemBox(id);
    const int first = bucketOf(b.minX, b.minY), last = bucketOf(b.maxX, b.maxY);
    for (int r = first / mBCols; r <= last / mBCols; ++r)
        for (int c = first % mBCols; c <= last % mBCols; ++c) {
            auto& v = mBuckets[static_cast<size_t>(r) * mBCols + c];
            v.erase(std::find(v.begin(), v.end(), id));
        }
    coverCells(mItems[id], -1);
    mArea -= (*mVariants)[mItems[id].variant].area;
    --mCount;
    // A variant of -1 marks the slot dead for alive, rightEnd and the full scan in fits.
    mItems[id].variant = -1;
    mFreeIds.push_back(id);
}

// Tests run from cheap to costly: bounds, sample cells, box and circle tests, then the static
// contours and exact neighbour contours.
bool Layout::fits(int variant, double x, double y) const {
    const Variant& v = (*mVariants)[variant];
    const Box b{v.box.minX + x, v.box.minY + y, v.box.maxX + x, v.box.maxY + y};
    const Box& area = mSpace->box();
    // The grown box must lie inside the free-space box and, for strips, left of limitX.
    if (b.maxX > limitX || b.minX < area.minX || b.minY < area.minY || b.maxX > area.maxX ||
        b.maxY > area.maxY)
        return false;
    // Quick rejects: a point of the piece in a cell wholly outside the free
    // space or wholly under a placed piece's circle.
    for (const Pt& p : v.samples) {
        // A grown sample point inside a wholly covered or wholly outside cell proves a clash, with
        // no geometry needed.
        if (mCovered[mSpace->cellOf(p.x + x, p.y + y)] != 0)
            return false;
    }
    // Neighbours by their boxes; two circles that overlap settle it.
    int nearIds[64];
    int nearCount = 0;
    bool tooMany = false;
    // Each call starts a new stamp, so an id listed in several buckets is examined once. On
    // wrap-around to 0, all stamps are cleared so that old values cannot match.
    if (++mStampNow == 0) {
        std::fill(mStamp.begin(), mStamp.end(), 0);
        mStampNow = 1;
    }
    const int first = bucketOf(b.minX, b.minY), last = bucketOf(b.maxX, b.maxY);
    for (int r = first / mBCols; r <= last / mBCols; ++r)
        for (int c = first % mBCols; c <= last % mBCols; ++c)
            for (int id : mBuckets[static_cast<size_t>(r) * mBCols + c]) {
                if (mStamp[id] == mStampNow)
                    continue;
                mStamp[id] = mStampNow;
                const Item& o = mItems[id];
                const Variant& ov = (*mVariants)[o.variant];
                if (ov.box.maxX + o.x < b.minX || ov.box.minX + o.x > b.maxX ||
                    ov.box.maxY + o.y < b.minY || ov.box.minY + o.y > b.maxY)
                    continue;
                // Circles lie inside the grown outlines, so two overlapping circles prove the
                // grown outlines overlap.
                for (const Circle& ca : v.circles)
                    for (const Circle& cb : ov.circles) {
                        const double dx = ca.x + x - cb.x - o.x, dy = ca.y + y - cb.y - o.y;
                        const double rr = ca.r + cb.r;
                        if (dx * dx + dy * dy < rr * rr)
                            return false;
                    }
                // Only 64 neighbours fit the fixed list. A neighbour past that is not recorded, so
                // the flag forces a full scan later.
                if (nearCount < 64)
                    nearIds[nearCount++] = id;
                else
                    tooMany = true;
            }
    if (!mSpace->staticFree(v, x, y))
        return false;
    for (int k = 0; k < nearCount; ++k) {
        const Item& o = mItems[nearIds[k]];
        // The offset passed is this variant's position relative to the neighbour's.
        if (ContoursOverlap((*mVariants)[o.variant].contour, v.contour, x - o.x, y - o.y))
            return false;
    }
    if (tooMany) {
        // Rare: more neighbours than the list holds; test them all exactly.
        for (int id = 0; id < static_cast<int>(mItems.size()); ++id) {
            const Item& o = mItems[id];
            if (o.variant < 0)
                continue;
            const Variant& ov = (*mVariants)[o.variant];
            if (ov.box.maxX + o.x < b.minX || ov.box.minX + o.x > b.maxX ||
                ov.box.maxY + o.y < b.minY || ov.box.minY + o.y > b.maxY)
                continue;
            if (ContoursOverlap(ov.contour, v.contour, x - o.x, y - o.y))
                return false;
        }
    }
    return true;
}

} // namespace plaquet::nesting
