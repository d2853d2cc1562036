// DXF naming choice: sources, the list of name parts and the OK result.
#include "io/core/ImportNamingChoice.h"

#include <gtest/gtest.h>

using namespace plaquet;
using Items = std::vector<ImportNamingChoice::Item>;

// An empty sample string disables its source and leaves its box unchecked. With only the text
// sample the type is 0; with only the block sample the type is 1 and the source is that sample
// alone.
TEST(ImportNamingChoice, MissingSampleDisablesItsSource) {
    ImportNamingChoice noBlock("vamp#38", "", 2, "#", false, {-1});
    EXPECT_FALSE(noBlock.blockEnabled());
    EXPECT_FALSE(noBlock.blockChecked());
    EXPECT_TRUE(noBlock.textChecked());
    EXPECT_EQ(noBlock.type(), 0);
    // The type stays 0 because the disabled block box cannot be set.
    noBlock.setBlockChecked(true); // a disabled source cannot be switched on
    EXPECT_EQ(noBlock.type(), 0);

    ImportNamingChoice noText("", "BLK7", 0, "#", false, {-1});
    EXPECT_FALSE(noText.textEnabled());
    EXPECT_EQ(noText.type(), 1);
    EXPECT_TRUE(noText.blockChecked());
    EXPECT_EQ(noText.source(), "BLK7");
}

TEST(ImportNamingChoice, SourceFollowsTheCheckBoxes) {
    ImportNamingChoice c("T#1", "B#2", 0, "#", false, {0});
    // The four box combinations map to types 2, 1, 0 and 3. When both boxes or neither are
    // checked, the source is the block sample followed by the text sample.
    struct Case {
        bool text, block;
        int type;
        const char* source;
    } cases[] = {
        {true, true, 2, "B#2T#1"},
        {false, true, 1, "B#2"},
        {true, false, 0, "T#1"},
        {false, false, 3, "B#2T#1"},
    };
    // One object runs every case, so each case also shows that the previous case's boxes do not
    // carry over.
    for (const auto& k : cases) {
        c.setTextChecked(k.text);
        c.setBlockChecked(k.block);
        EXPECT_EQ(c.type(), k.type);
        EXPECT_EQ(c.source(), k.source);
    }
}

TEST(ImportNamingChoice, SeparatorChangeRegroupsTheList) {
    // "vamp#x_38" split on "#" gives two parts, so of the chosen indices {0, 2} only index 0
    // exists and only the first item starts checked.
    ImportNamingChoice c("vamp#x_38", "BLK", 0, "#", false, {0, 2});
    EXPECT_EQ(c.items(), (Items{{"vamp", true}, {"x_38", false}}));
    c.setSeparator("_");
    EXPECT_EQ(c.items(), (Items{{"vamp#x", true}, {"38", false}}));
    c.setSeparator("#x"); // several characters, empty trailing part kept
    EXPECT_EQ(c.items(), (Items{{"vamp", true}, {"_38", false}}));
    // An empty separator, or one that does not occur in the text, leaves the whole text as a
    // single item.
    c.setSeparator("");
    EXPECT_EQ(c.items(), (Items{{"vamp#x_38", true}}));
    c.setSeparator("/");
    EXPECT_EQ(c.items(), (Items{{"vamp#x_38", true}}));
    // Splitting keeps whole UTF-8 characters; index 2 picks the third part, "38".
    ImportNamingChoice wide("鞋面#左#38", "B", 0, "#", false, {2});
    EXPECT_EQ(wide.items(), (Items{{"鞋面", false}, {"左", false}, {"38", true}}));
}

TEST(ImportNamingChoice, OkResult) {
    ImportNamingChoice c("vamp#x#38", "BLK", 0, "#", false, {-1});
    // accept takes one flag per item plus a second flag. Items 0 and 2 checked give chosenParts
    // {0, 2}, and the second flag true gives datName 1.
    auto r = c.accept({true, false, true}, true);
    EXPECT_EQ(r.txtType, 0);
    EXPECT_EQ(r.splitCh, "#");
    EXPECT_EQ(r.datName, 1);
    EXPECT_EQ(r.chosenParts, (std::vector<int32_t>{0, 2}));

    r = c.accept({false, false, false}, false); // nothing checked: no name text
    EXPECT_EQ(r.txtType, 3);
    EXPECT_EQ(r.chosenParts, std::vector<int32_t>{-2});

    r = c.accept({true}, false); // one item, chosen: the whole text
    EXPECT_EQ(r.chosenParts, std::vector<int32_t>{-1});

    // A stored type outside 0..3 leaves both boxes unchecked: OK gives 3.
    ImportNamingChoice odd("T", "B", 9, "#", false, {-1});
    // The boxes come only from the stored type, so an unknown value checks neither box.
    EXPECT_EQ(odd.accept({true}, false).txtType, 3);
}
