// Counting the placed pieces for the layout summary.
#include "LayoutSummary.h"

#include "platform/TextCodec.h"

#include <algorithm>

namespace plaquet {

namespace {
// Counts UTF-8 code points as the bytes that are not continuation bytes (10xxxxxx): "ab" gives 2,
// "é" gives 1.
size_t codePoints(const std::string& utf8) {
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}
} // namespace

std::string summaryKey(const std::string& name, const std::string& size) {
    std::string key = name;
    // The '#' goes in only for names of more than one character not already ending in '#': "Vamp"
    // and "38" give "Vamp#38", "A" and "38" give "A38", "Vamp#" and "38" give "Vamp#38". Checking
    // the count first keeps back() off an empty name.
    if (codePoints(name) > 1 && name.back() != '#')
        key += '#';
    return key + size;
}

std::vector<SummaryEntry> buildSummary(const Project& project) {
    std::vector<SummaryEntry> out;
    for (const PlacedPiece& placed : project.placed) {
        const PlacementRecord& r = placed.record;
        // Placements whose drawing or piece index is out of range are left out of the summary.
        int32_t d = r.drawingIndex(), p = r.pieceIndex();
        if (d < 0 || size_t(d) >= project.drawings.size())
            continue;
        const auto& counts = project.drawings[d].counts;
        if (p < 0 || size_t(p) >= counts.size())
            continue;
        std::string key =
            summaryKey(narrowToUtf8(counts[p].name()), narrowToUtf8(counts[p].sizeText()));
        const int32_t foot = r.foot();
        // A linear search keeps entries in the order their keys were first placed.
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const SummaryEntry& e) { return e.key == key; });
        if (it == out.end()) {
            // Foot 1 starts as left 1 and right 0, foot 2 as left 0 and right 1, and any other
            // foot as -1 and -1, meaning no foot counts.
            out.push_back({key,
                           foot == 1   ? 1
                           : foot == 2 ? 0
                                       : -1,
                           foot == 1   ? 0
                           : foot == 2 ? 1
                                       : -1,
                           1});
            continue;
        }
        // A key first placed without a foot starts its foot counts from zero
        // when a later placement has one, instead of showing -1 + 1.
        if ((foot == 1 || foot == 2) && it->left < 0) {
            // For example, foot 0 then foot 1 gives (-1, -1, 1) and then (1, 0, 2) rather than (0,
            // -1, 2).
            it->left = 0;
            it->right = 0;
        }
        if (foot == 1)
            ++it->left;
        else if (foot == 2)
            ++it->right;
        ++it->total;
    }
    return out;
}

std::array<std::string, 4> summaryRow(const SummaryEntry& e) {
    // buildSummary sets left and right to -1 together, so left alone decides, and both foot
    // columns then show "/".
    bool noFoot = e.left == -1;
    return {e.key, noFoot ? "/" : std::to_string(e.left), noFoot ? "/" : std::to_string(e.right),
            std::to_string(e.total)};
}

std::array<int, 4> summaryColumnWidths(const std::vector<SummaryEntry>& entries,
                                       const std::array<std::string, 4>& headers,
                                       const std::function<int(const std::string&)>& textWidth,
                                       int clientWidth) {
    // The first column fits its header and every key, an empty key measured as "Unnamed"; the
    // other three share the widest of their own headers.
    int first = textWidth(headers[0]);
    for (const SummaryEntry& e : entries)
        first = std::max(first, textWidth(e.key.empty() ? "Unnamed" : e.key));
    int other = std::max({textWidth(headers[1]), textWidth(headers[2]), textWidth(headers[3])});
    std::array<int, 4> w{first, other, other, other};
    // Spare width, capped at twice a narrow column, is split in quarters over all four columns:
    // first 100, other 40 and client 300 give 80 spare and widths 120, 60, 60, 60; a client of 400
    // gives the same widths, leaving the rest unused.
    int left = clientWidth - first - 3 * other;
    if (left > 0) {
        int quarter = std::min(left, 2 * other) / 4;
        for (int& x : w)
            x += quarter;
    }
    return w;
}

} // namespace plaquet
