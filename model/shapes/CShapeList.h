// A working set of shapes in order. The list does not own its shapes: the
// code that fills it deletes the shapes it removes.
#pragma once

#include "model/shapes/CShape.h"

#include <cstddef>
#include <list>

namespace plaquet {

class CShapeList {
public:
    using Position = std::list<CShape*>::iterator;

    Position AddTail(CShape* shape) { return m_items.insert(m_items.end(), shape); }
    Position AddHead(CShape* shape) { return m_items.insert(m_items.begin(), shape); }
    /// Removes the entry and returns the position after it.
    Position RemoveAt(Position pos) { return m_items.erase(pos); }
    void RemoveAll() { m_items.clear(); }
    Position begin() { return m_items.begin(); }
    Position end() { return m_items.end(); }
    CShape* GetHead() const { return m_items.front(); }
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }

private:
    std::list<CShape*> m_items;
};

} // namespace plaquet
