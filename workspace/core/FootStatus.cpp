// Foot status of a piece and the library's foot-zone clicks.
#include "workspace/core/FootStatus.h"

#include "model/PieceCount.h"

namespace plaquet {

FootCounts footCountsOf(const PieceCount& c) {
    return {c.leftPlanned(), c.leftCompleted(), c.rightPlanned(), c.rightCompleted(), c.footMode()};
}

// Example: left 3 planned and 1 completed, right 2 planned and 2 completed, mode 1 gives left 2
// and right 0, so the result is LeftOnly.
FootStatus footStatus(const FootCounts& c) {
    // 64-bit so that extreme counts in a damaged project cannot overflow.
    int64_t left = int64_t{c.leftPlanned} - c.leftCompleted;
    int64_t right = int64_t{c.rightPlanned} - c.rightCompleted;
    // Any mode other than 1 or 2 reads only the left foot, so the right counts are ignored and
    // only Open or Done can come back.
    if (c.footMode != 1 && c.footMode != 2)
        return left > 0 ? FootStatus::Open : FootStatus::Done;
    if (left > 0 && right > 0)
        return FootStatus::BothOpen;
    if (left > 0)
        return FootStatus::LeftOnly;
    if (right > 0)
        return FootStatus::RightOnly;
    return FootStatus::Done;
}

// A click in the other foot's zone is checked first; a foot with nothing left is corrected only
// after that. For example, mode 1 with RightOnly and a click in the left zone still gives 2.
int32_t footAfterCellClick(int32_t footMode, FootStatus status, FootZone zone) {
    bool rightOpen = status == FootStatus::RightOnly || status == FootStatus::BothOpen;
    bool leftOpen = status == FootStatus::LeftOnly || status == FootStatus::BothOpen;
    if (footMode == 1 && zone == FootZone::Right && rightOpen)
        return 2;
    if (footMode == 2 && zone == FootZone::Left && leftOpen)
        return 1;
    if (footMode == 1 && status == FootStatus::RightOnly)
        return 2;
    if (footMode == 2 && status == FootStatus::LeftOnly)
        return 1;
    return footMode;
}

} // namespace plaquet
