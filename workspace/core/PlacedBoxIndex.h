// A bucket grid over the boxes of the placed pieces, so that an overlap test
// looks only at the neighbours of the tested box however large the layout.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace plaquet {

class PlacedBoxIndex {
public:
    struct Box {
        double minX, minY, maxX, maxY;
    };

    void clear();
    /// Adds entry `id` (small ids, each used once until clear()).
    void insert(uint32_t id, const Box& box);
    /// Takes entry `id` out (it may be inserted again with a new box).
    void remove(uint32_t id);
    /// Calls `f(id)` once for every entry whose box is not strictly disjoint
    /// from `box`; stops early when `f` returns true, and returns that.
    template <typename F> bool anyNear(const Box& box, F&& f) const;

private:
    static constexpr double kCellMm = 100.0;
    /// Boxes wider or taller than this many cells go to mLarge instead.
    static constexpr int64_t kMaxSpan = 64;
    bool visit(uint32_t id, const Box& box) const;
    static int64_t key(int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); }
    static int64_t cell(double v);

    std::unordered_map<int64_t, std::vector<uint32_t>> mCells;
    std::vector<uint32_t> mLarge;
    std::vector<Box> mBoxes;
    std::vector<char> mLive;
    mutable std::vector<uint32_t> mSeen; // visit stamps, one per entry
    mutable uint32_t mStamp = 0;
};

// Marks `id` as seen for this query; true the first time, when its box is
// not strictly disjoint from `box`.
inline bool PlacedBoxIndex::visit(uint32_t id, const Box& box) const {
    if (mSeen[id] == mStamp)
        return false;
    mSeen[id] = mStamp;
    const Box& b = mBoxes[id];
    return !(b.maxX < box.minX || b.minX > box.maxX || b.maxY < box.minY || b.minY > box.maxY);
}

template <typename F> bool PlacedBoxIndex::anyNear(const Box& box, F&& f) const {
    if (mBoxes.empty())
        return false;
    if (++mStamp == 0) {
        std::fill(mSeen.begin(), mSeen.end(), 0);
        mStamp = 1;
    }
    for (uint32_t id : mLarge)
        if (visit(id, box) && f(id))
            return true;
    const int64_t cx0 = cell(box.minX), cy0 = cell(box.minY);
    const int64_t cx1 = std::min(cell(box.maxX), cx0 + kMaxSpan);
    const int64_t cy1 = std::min(cell(box.maxY), cy0 + kMaxSpan);
    const bool clipped = cx1 < cell(box.maxX) || cy1 < cell(box.maxY);
    if (clipped) {
        // A huge query box: every entry is a candidate.
        for (uint32_t id = 0; id < mBoxes.size(); ++id)
            if (mLive[id] && visit(id, box) && f(id))
                return true;
        return false;
    }
    for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx) {
            auto it = mCells.find(key(cx, cy));
            if (it == mCells.end())
                continue;
            for (uint32_t id : it->second)
                if (visit(id, box) && f(id))
                    return true;
        }
    return false;
}

} // namespace plaquet
