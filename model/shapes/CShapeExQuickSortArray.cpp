// Quick sort of shapes by top, left or sequence.
#include "model/shapes/CShapeExQuickSortArray.h"

#include <stdexcept>
#include <utility>

namespace plaquet {

namespace {

// Keys are read once: GetBounds may recompute, and the partition compares
// every element with the pivot many times.
struct Keyed {
    // Bounds x for the two left modes, y for every other mode; compared first.
    float primary;
    float secondary;
    int sequence;
    CShape* shape;
};

// Strict comparison: equal keys return false, so the partition scans stop at elements equal to the
// pivot.
bool less(const Keyed& a, const Keyed& b, int mode) {
    switch (mode) {
    case CShapeExQuickSortArray::kByTop:
    case CShapeExQuickSortArray::kByLeft:
        return a.primary < b.primary;
    case CShapeExQuickSortArray::kByTopThenLeft:
    case CShapeExQuickSortArray::kByLeftThenTop:
        if (a.primary != b.primary)
            return a.primary < b.primary;
        return a.secondary < b.secondary;
    // Covers kBySequence and every unknown mode.
    default:
        return a.sequence < b.sequence;
    }
}

// Sorts v[lo..hi], both ends inclusive.
void quickSort(std::vector<Keyed>& v, std::ptrdiff_t lo, std::ptrdiff_t hi, int mode) {
    // Recurse into the left part, iterate on the right one.
    while (lo < hi) {
        // The pivot is copied because the swaps below move the element it came from.
        const Keyed pivot = v[static_cast<size_t>(lo + (hi - lo) / 2)];
        std::ptrdiff_t i = lo, j = hi;
        // After this loop j < i, nothing in [lo, j] is greater than the pivot and nothing in [i,
        // hi] is less; e.g. keys 3, 1, 2 with pivot 1 swap to 1, 3, 2 and end with i = 1, j = 0.
        while (i <= j) {
            while (less(v[static_cast<size_t>(i)], pivot, mode))
                ++i;
            while (less(pivot, v[static_cast<size_t>(j)], mode))
                --j;
            if (i <= j) {
                std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (lo < j)
            quickSort(v, lo, j, mode);
        // The right part is taken by the next pass of the loop instead of a call.
        lo = i;
    }
}

} // namespace

void CShapeExQuickSortArray::SetSize(long long size) {
    if (size < 0)
        throw std::invalid_argument("negative array size");
    // New slots are null; Sort dereferences every entry, so they must be filled before sorting.
    m_items.resize(static_cast<size_t>(size), nullptr);
}

bool CShapeExQuickSortArray::Sort(int mode) {
    if (m_items.size() < 2)
        return false;
    std::vector<Keyed> keyed;
    keyed.reserve(m_items.size());
    for (CShape* s : m_items) {
        const RectF b = s->GetBounds();
        // Only the two left modes put x first; kByTop, kByTopThenLeft and sequence ordering take
        // y.
        const bool leftFirst = mode == kByLeft || mode == kByLeftThenTop;
        keyed.push_back({leftFirst ? b.x : b.y, leftFirst ? b.y : b.x, s->sequence, s});
    }
    // There are at least two elements here, so hi is at least 1.
    quickSort(keyed, 0, static_cast<std::ptrdiff_t>(keyed.size()) - 1, mode);
    // Only the pointer order is written back; the keys are dropped.
    for (size_t i = 0; i < keyed.size(); ++i)
        m_items[i] = keyed[i].shape;
    return true;
}

} // namespace plaquet
