// Piece names and sizes from drawing texts and block names.
#include "io/core/NameExtraction.h"

#include <gtest/gtest.h>

using namespace plaquet;

// Each row runs extractNameAndSize on one text and block name and compares both the name and the
// size; the label goes into the failure message, so a failing row names itself.
TEST(NameExtraction, Cases) {
    struct Case {
        const char* label;
        const char* text;
        const char* block;
        // The rows show 0 taking the text, 1 the block name and 2 the block name first and then
        // the text for the size.
        int32_t txtType;
        const char* separator;
        // Indices into the text split at the separator. {-1} uses the whole text and {-2} uses no
        // name text, while an index past the last part also falls back to the whole text.
        std::vector<int32_t> parts;
        // When no digits are found, the size comes back as "10", as the rows without digits show.
        NameAndSize expected;
    } cases[] = {
        {"block name with underscore size", "", "A12_5", 1, "#", {-1}, {"A", "12.5"}},
        {"text without digits", "front", "", 0, "#", {-1}, {"front", "10"}},
        {"two chosen parts joined", "vamp#x#38", "", 0, "#", {0, 2}, {"vamp", "38"}},
        {"one chosen part keeps the whole text", "vamp#x#38", "", 0, "#", {2}, {"vamp#x#", "38"}},
        {"empty source", "", "", 0, "#", {-1}, {"Unnamed", "10"}},
        {"block then text", "38", "toe", 2, "#", {-1}, {"toe", "38"}},
        {"leading dot and underscore dropped", "heel._5", "", 0, "#", {-1}, {"heel", "5"}},
        {"size only keeps text as name", "42", "", 0, "#", {-1}, {"42", "42"}},
        {"trailing letters skipped", "lining 39 L", "", 0, "#", {-1}, {"lining ", "39"}},
        {"run of only separators", "a_._b", "", 0, "#", {-1}, {"a_._b", "10"}},
        {"index beyond the parts", "a#b", "", 0, "#", {0, 7}, {"a#b", "10"}},
        {"no name text (-2)", "x#39", "", 0, "#", {-2}, {"x#", "39"}},
        {"chinese name", "鞋面#38", "", 0, "#", {-1}, {"鞋面", "38"}},
        // The whole text chosen: the separator before the size is no part of the name.
        {"pattern piece name and size", "GMH1006FBK#42", "", 0, "#", {-1}, {"GMH1006FBK", "42"}},
        {"longer separator", "toe--36", "", 0, "--", {-1}, {"toe", "36"}},
        {"separator alone stays", "#38", "", 0, "#", {-1}, {"#", "38"}},
        {"blanks trimmed", "  vamp 40  ", "", 0, "#", {-1}, {"vamp ", "40"}},
    };
    // Every case runs, even after one fails, because EXPECT_EQ does not stop the loop.
    for (const auto& c : cases)
        EXPECT_EQ(extractNameAndSize(c.text, c.block, c.txtType, c.separator, c.parts), c.expected)
            << c.label;
}

// "vamp#x#38" split at "#" gives vamp, x and 38. With the last argument true, the single index {2}
// yields "38" alone. With false, with an empty separator or with {-1}, the whole text comes back.
TEST(NameExtraction, VectorTextUsesASingleChosenPartAlone) {
    EXPECT_EQ(chooseNameParts("vamp#x#38", "#", {2}, true), "38");
    EXPECT_EQ(chooseNameParts("vamp#x#38", "#", {2}, false), "vamp#x#38");
    EXPECT_EQ(chooseNameParts("vamp#x#38", "", {0, 2}, true), "vamp#x#38");
    EXPECT_EQ(chooseNameParts("vamp#x#38", "#", {-1}, true), "vamp#x#38");
}
