// Quantity edits of the display selection dialog: the batch values for all
// visible pieces of a drawing, and the four counts of one piece.
#pragma once

#include "model/DrawingRecord.h"

#include <optional>
#include <string>

namespace plaquet {

struct BatchQuantities {
    int32_t leftPlanned = 10;
    int32_t leftCompleted = 0;
    int32_t rightPlanned = 10;
    int32_t rightCompleted = 0;
    bool onlyPlanned = false;
};

/// The four counts as typed (left planned, left completed, right planned,
/// right completed).
struct QuantityTexts {
    std::string leftPlanned, leftCompleted, rightPlanned, rightCompleted;
};

/// A count typed into a quantity field: a whole number of at least 0, blanks
/// around it allowed; empty for anything else.
std::optional<int32_t> parseCount(const std::string& text);

/// The batch dialog's OK: both planned counts, and unless `onlyPlanned` both
/// completed counts, must be acceptable; else nothing (the dialog stays open).
std::optional<BatchQuantities> readBatchQuantities(const QuantityTexts& texts, bool onlyPlanned);

/// Writes the batch to every piece of `drawing` that is not hidden: left
/// planned; right planned when its foot mode is not 0; unless only planned
/// counts were asked for, left completed and (foot mode not 0) right completed.
void applyBatchQuantities(DrawingRecord& drawing, const BatchQuantities& q);

/// The single piece editor's OK: left counts always, right counts with
/// left/right. False, changing nothing, when a field read is not acceptable.
bool applyOneQuantities(PieceCount& count, const QuantityTexts& texts, bool leftRight);

} // namespace plaquet
