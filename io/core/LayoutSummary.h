// The layout summary: placed pieces counted per name and size, split by
// foot, and the widths of its four columns.
#pragma once

#include "model/Project.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plaquet {

struct SummaryEntry {
    std::string key;   // UTF-8
    int32_t left = 0;  // -1 when the key's placements had no foot
    int32_t right = 0; // -1 likewise
    int32_t total = 0;
    bool operator==(const SummaryEntry&) const = default;
};

/// Name, then "#" when the name has more than one character and does not end
/// with "#", then the size (UTF-8 in and out).
std::string summaryKey(const std::string& name, const std::string& size);

/// One entry per key in order of first appearance. Placements whose drawing
/// or piece no longer exists are not counted.
std::vector<SummaryEntry> buildSummary(const Project& project);

/// Left and right as shown: "/" for both when the key has no foot.
std::array<std::string, 4> summaryRow(const SummaryEntry& e);

/// Widths of the key, left, right and total columns: the key column fits its
/// widest text (an empty key measured as "Unnamed"), the others the widest of
/// their headers; up to twice that width of what is left of `clientWidth` is
/// shared out, a quarter to each column.
std::array<int, 4> summaryColumnWidths(const std::vector<SummaryEntry>& entries,
                                       const std::array<std::string, 4>& headers,
                                       const std::function<int(const std::string&)>& textWidth,
                                       int clientWidth);

} // namespace plaquet
