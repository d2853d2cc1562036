// Layout summary: keys, foot counts and column widths.
#include "io/core/LayoutSummary.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace plaquet;

namespace {
// A project with one drawing holding the given (name, size) pieces; each
// placement names its piece index and foot.
Project projectWith(std::vector<std::pair<std::string, std::string>> pieces,
                    std::vector<std::pair<int, int>> placements) {
    Project p;
    DrawingRecord d;
    for (auto& [name, size] : pieces)
        d.counts.push_back(PieceCount::withDefaults(utf8ToNarrow(name), utf8ToNarrow(size)));
    p.drawings.push_back(d);
    for (auto [piece, foot] : placements) {
        PlacedPiece placed;
        placed.record.setDrawingIndex(0);
        placed.record.setPieceIndex(piece);
        placed.record.setFoot(foot);
        p.placed.add(placed);
    }
    return p;
}
} // namespace

TEST(LayoutSummary, KeyAddsHashOnlyAfterLongerNamesWithoutOne) {
    struct Case {
        const char* name;
        const char* size;
        const char* key;
    } cases[] = {
        {"A#", "38", "A#38"}, {"A", "38", "A38"},   {"vamp", "40", "vamp#40"},
        {"", "10", "10"},     {"鞋", "39", "鞋39"}, {"鞋面", "39", "鞋面#39"},
        {"x#", "", "x#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summaryKey(c.name, c.size), c.key) << c.name;
}

TEST(LayoutSummary, CountsPerKeyAndFootInOrderOfFirstPlacement) {
    Project p = projectWith({{"vamp", "40"}, {"A", "38"}, {"tab", "40"}, {"vamp", "40"}},
                            {{1, 0}, {0, 1}, {3, 2}, {0, 1}, {2, 2}, {1, 0}});
    std::vector<SummaryEntry> want = {
        {"A38", -1, -1, 2}, {"vamp#40", 2, 1, 3}, {"tab#40", 0, 1, 1}};
    EXPECT_EQ(buildSummary(p), want);
    EXPECT_EQ(summaryRow(want[0]), (std::array<std::string, 4>{"A38", "/", "/", "2"}));
    EXPECT_EQ(summaryRow(want[2]), (std::array<std::string, 4>{"tab#40", "0", "1", "1"}));
}

TEST(LayoutSummary, ForeignOrFootlessPlacementsNeverGiveNegativeCounts) {
    // First without foot, then for each foot: counted from zero, not from -1.
    Project p = projectWith({{"A", "1"}}, {{0, 0}, {0, 1}, {0, 2}, {5, 1}});
    PlacedPiece stray;
    stray.record.setDrawingIndex(3);
    p.placed.add(stray);
    EXPECT_EQ(buildSummary(p), (std::vector<SummaryEntry>{{"A1", 1, 1, 3}}));
    EXPECT_TRUE(buildSummary(projectWith({{"A", "1"}}, {})).empty());
}

TEST(LayoutSummary, ColumnWidths) {
    auto width = [](const std::string& s) { return int(s.size()) * 10; };
    std::array<std::string, 4> headers{"key", "left", "right", "total"}; // 30, 40, 50, 50
    std::vector<SummaryEntry> entries{{"vamp#40", 1, 0, 1}, {"", 1, 0, 1}};
    struct Case {
        int client;
        std::array<int, 4> widths;
    } cases[] = {
        {0, {70, 50, 50, 50}},    // nothing left over
        {220, {70, 50, 50, 50}},  // exactly filled
        {260, {80, 60, 60, 60}},  // 40 left: a quarter each
        {1000, {95, 75, 75, 75}}, // at most twice the second width shared
    };
    for (const auto& c : cases)
        EXPECT_EQ(summaryColumnWidths(entries, headers, width, c.client), c.widths) << c.client;
    // An empty key is measured as "Unnamed".
    EXPECT_EQ(summaryColumnWidths({{"", -1, -1, 1}}, headers, width, 0)[0], 70);
}
