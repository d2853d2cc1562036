// Colours of the piece library's cells, the same in the canvas's library
// panel and the projector's, as Windows RGB values (red in the low byte).
#pragma once

#include <cstdint>

namespace plaquet::libraryColours {

/// Every piece of the cell placed (pieceDone).
inline constexpr uint32_t kDoneFill = 0x00FF00;
/// Under the mouse while the left foot still has pieces to place.
inline constexpr uint32_t kHoverFill = 0xFFE8E8;
/// The marked cell: the current piece on the projector, the multiple
/// selection in the canvas's panel.
inline constexpr uint32_t kMarkedFill = 0xFFC8C8;
/// The foot circles: the foot the next placement counts for, and the other.
inline constexpr uint32_t kCurrentFoot = 0x80FF00;
inline constexpr uint32_t kOtherFoot = 0xC8C8C8;

} // namespace plaquet::libraryColours
