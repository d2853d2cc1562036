// A growable array of shape pointers (not owned) with the quick sort the
// merge and the editors use to order shapes by their bounds or sequence.
#pragma once

#include "model/shapes/CShape.h"

#include <cstddef>
#include <vector>

namespace plaquet {

class CShapeExQuickSortArray {
public:
    /// Comparison modes; any other value orders by sequence number.
    static constexpr int kByTop = 1;
    static constexpr int kByTopThenLeft = 10;
    static constexpr int kByLeft = 20;
    static constexpr int kByLeftThenTop = 30;
    static constexpr int kBySequence = 2;

    size_t GetSize() const { return m_items.size(); }
    /// Resizes; a negative size throws std::invalid_argument.
    void SetSize(long long size);
    size_t Add(CShape* shape) {
        m_items.push_back(shape);
        return m_items.size() - 1;
    }
    CShape* GetAt(size_t i) const { return m_items[i]; }
    CShape*& operator[](size_t i) { return m_items[i]; }
    void RemoveAt(size_t i) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i)); }
    void RemoveAll() { m_items.clear(); }
    const std::vector<CShape*>& items() const { return m_items; }

    /// Sorts by `mode` (middle pivot, Hoare partition). Returns false and
    /// leaves the order unchanged for fewer than two elements.
    bool Sort(int mode);

private:
    std::vector<CShape*> m_items;
};

} // namespace plaquet
