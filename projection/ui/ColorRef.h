// Colours are stored as Windows RGB values (red in the low byte); these turn
// them into Qt colours and back.
#pragma once

#include <QColor>
#include <cstdint>

namespace plaquet {

inline QColor colorFromRef(uint32_t ref) {
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

inline uint32_t refFromColor(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

} // namespace plaquet
