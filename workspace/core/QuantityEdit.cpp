// Quantity edits for a drawing's pieces and for one piece.
#include "QuantityEdit.h"

#include <charconv>

namespace plaquet {

// Only spaces and tabs are trimmed and one leading '+' is skipped; from_chars must reach the
// trimmed end, so " +12 " gives 12 while "1 2", "-3" and values beyond int32_t give nothing.
std::optional<int32_t> parseCount(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    size_t e = text.find_last_not_of(" \t") + 1;
    const char* first = text.data() + b;
    if (*first == '+')
        ++first;
    int32_t v = 0;
    auto r = std::from_chars(first, text.data() + e, v);
    if (r.ec != std::errc() || r.ptr != text.data() + e || v < 0)
        return std::nullopt;
    return v;
}

std::optional<BatchQuantities> readBatchQuantities(const QuantityTexts& t, bool onlyPlanned) {
    auto lp = parseCount(t.leftPlanned), rp = parseCount(t.rightPlanned);
    if (!lp || !rp)
        return std::nullopt;
    BatchQuantities q;
    q.leftPlanned = *lp;
    q.rightPlanned = *rp;
    q.onlyPlanned = onlyPlanned;
    // With only planned counts the completed counts keep their defaults of 0 and are not read.
    if (!onlyPlanned) {
        auto lc = parseCount(t.leftCompleted), rc = parseCount(t.rightCompleted);
        if (!lc || !rc)
            return std::nullopt;
        q.leftCompleted = *lc;
        q.rightCompleted = *rc;
    }
    return q;
}

void applyBatchQuantities(DrawingRecord& drawing, const BatchQuantities& q) {
    for (PieceCount& c : drawing.counts) {
        if (c.hidden())
            continue;
        // A nonzero foot mode means left/right, so the right counts are written too.
        const bool leftRight = c.footMode() != 0;
        c.setLeftPlanned(q.leftPlanned);
        if (leftRight)
            c.setRightPlanned(q.rightPlanned);
        // Completed counts stay as they were when only planned counts were asked for.
        if (q.onlyPlanned)
            continue;
        c.setLeftCompleted(q.leftCompleted);
        if (leftRight)
            c.setRightCompleted(q.rightCompleted);
    }
}

bool applyOneQuantities(PieceCount& count, const QuantityTexts& t, bool leftRight) {
    auto lp = parseCount(t.leftPlanned), lc = parseCount(t.leftCompleted);
    auto rp = parseCount(t.rightPlanned), rc = parseCount(t.rightCompleted);
    // All fields are checked before any is written, so a refusal leaves the count as it was; right
    // texts are only checked with left/right.
    if (!lp || !lc || (leftRight && (!rp || !rc)))
        return false;
    count.setLeftPlanned(*lp);
    count.setLeftCompleted(*lc);
    if (leftRight) {
        count.setRightPlanned(*rp);
        count.setRightCompleted(*rc);
    }
    return true;
}

} // namespace plaquet
