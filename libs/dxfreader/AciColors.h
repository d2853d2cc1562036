// The 256 DXF colour indices as RGB.
#pragma once

#include <cstdint>

namespace plaquet::dxf {

/// The colour of index 1..255 as a Windows RGB value (red in the low byte);
/// other indices give white, the colour of index 7.
uint32_t aciToWindowsRgb(int index);
/// A DXF true colour (group 420, 0xRRGGBB) as a Windows RGB value.
inline uint32_t trueColorToWindowsRgb(uint32_t rrggbb) {
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

} // namespace plaquet::dxf
