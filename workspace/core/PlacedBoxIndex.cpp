// Bucket grid of placed boxes.
#include "workspace/core/PlacedBoxIndex.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

int64_t PlacedBoxIndex::cell(double v) {
    // Far-off or broken coordinates share the outermost cells instead of
    // overflowing.
    const double c = std::floor(v / kCellMm);
    return static_cast<int64_t>(std::clamp(std::isnan(c) ? 0.0 : c, -1e6, 1e6));
}

void PlacedBoxIndex::clear() {
    mCells.clear();
    mBoxes.clear();
    mLive.clear();
    mLarge.clear();
    mSeen.clear();
    mStamp = 0;
}

void PlacedBoxIndex::insert(uint32_t id, const Box& box) {
    if (id >= mBoxes.size()) {
        // New slots get an inverted box and are not live.
        mBoxes.resize(id + 1, Box{0, 0, -1, -1});
        mLive.resize(id + 1, 0);
        mSeen.resize(id + 1, 0);
    }
    // Reinserting a live id first drops its old buckets.
    if (mLive[id])
        remove(id);
    mBoxes[id] = box;
    mLive[id] = 1;
    // Boxes spanning more than kMaxSpan cells on either axis go into the large list instead, which
    // bounds the bucket writes per insert.
    if (cell(box.maxX) - cell(box.minX) > kMaxSpan || cell(box.maxY) - cell(box.minY) > kMaxSpan) {
        mLarge.push_back(id);
        return;
    }
    const int64_t cx0 = cell(box.minX), cx1 = cell(box.maxX);
    const int64_t cy0 = cell(box.minY), cy1 = cell(box.maxY);
    // The id goes into every cell the box touches, both end cells included.
    for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx)
            mCells[key(cx, cy)].push_back(id);
}

void PlacedBoxIndex::remove(uint32_t id) {
    // Unknown or already removed ids are ignored.
    if (id >= mLive.size() || !mLive[id])
        return;
    mLive[id] = 0;
    // One occurrence is removed by swapping in the last entry, so bucket order is not kept.
    auto drop = [id](std::vector<uint32_t>& v) {
        auto it = std::find(v.begin(), v.end(), id);
        if (it != v.end()) {
            *it = v.back();
            v.pop_back();
        }
    };
    const Box& box = mBoxes[id];
    if (cell(box.maxX) - cell(box.minX) > kMaxSpan || cell(box.maxY) - cell(box.minY) > kMaxSpan) {
        drop(mLarge);
        return;
    }
    // The cells are recomputed from the stored box, which is the one insert used.
    for (int64_t cy = cell(box.minY); cy <= cell(box.maxY); ++cy)
        for (int64_t cx = cell(box.minX); cx <= cell(box.maxX); ++cx) {
            auto it = mCells.find(key(cx, cy));
            // Buckets left empty stay in the map.
            if (it != mCells.end())
                drop(it->second);
        }
}

} // namespace plaquet
