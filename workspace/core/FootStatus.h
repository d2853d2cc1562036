// What is left to place of a piece, per foot, and the foot a click in the
// piece library leaves it on.
#pragma once

#include "workspace/core/LibraryLayout.h"

#include <cstdint>

namespace plaquet {

struct PieceCount;

/// The quantities of one piece that the foot rules read.
struct FootCounts {
    int32_t leftPlanned = 0;
    int32_t leftCompleted = 0;
    int32_t rightPlanned = 0;
    int32_t rightCompleted = 0;
    int32_t footMode = 0; ///< 0 left/right layout off; 1 left next; 2 right next
};

/// The foot counts of a piece's quantity record.
FootCounts footCountsOf(const PieceCount& c);

enum class FootStatus { Open, BothOpen, LeftOnly, RightOnly, Done };

/// With foot mode 0 only the left foot counts (Open or Done).
FootStatus footStatus(const FootCounts& c);
inline bool pieceDone(const FootCounts& c) {
    return footStatus(c) == FootStatus::Done;
}

/// The foot mode after a click on a piece's cell: a click in the other
/// foot's circle switches to that foot when it still has pieces to place;
/// otherwise a foot with nothing left is corrected to the one that has.
int32_t footAfterCellClick(int32_t footMode, FootStatus status, FootZone zone);

} // namespace plaquet
