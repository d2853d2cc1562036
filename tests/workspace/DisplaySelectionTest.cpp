// Display selection rules: families, what the preview lists, the hidden
// flags each command leaves, pages, and what OK and Cancel keep.
#include "workspace/core/DisplaySelection.h"
#include "workspace/core/QuantityEdit.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace plaquet;

namespace {

// Each name gets a count with size "38" and an empty piece. The name goes through utf8ToNarrow so
// non-ASCII names match how stored names are encoded. The working pieces are rebuilt after the
// lists are filled.
DrawingRecord drawingOf(std::initializer_list<const char*> names) {
    DrawingRecord d;
    for (const char* n : names) {
        d.counts.push_back(PieceCount::withDefaults(utf8ToNarrow(n), "38"));
        d.pieces.emplace_back();
    }
    d.rebuildWorkingPieces();
    return d;
}

std::vector<int> hiddenFlags(const DrawingRecord& d) {
    std::vector<int> out;
    for (const auto& c : d.counts)
        out.push_back(c.hidden());
    return out;
}

} // namespace

TEST(DisplaySelection, FamiliesAndMembership) {
    struct Name {
        const char* name;
        const char* family;
    };
    // A family is the name with its trailing size digits, any #-suffix and any dots removed. An
    // empty name falls into "no_name", and a name not ending in digits, such as "7x", is its own
    // family.
    for (const Name& c : {Name{"Vamp36", "Vamp"}, Name{"Lining36", "Lining"}, Name{"A.1", "A"},
                          Name{"", "no_name"}, Name{"7x", "7x"}, Name{"V.a.mp40#2", "Vamp"},
                          Name{"鞋面38", "鞋面"}})
        EXPECT_EQ(familyName(c.name), c.family) << c.name;

    struct Member {
        const char* name;
        const char* family;
        bool belongs;
    };
    // Text before the family is allowed ("xVamp36"). After it, only digits or the end of the name
    // may follow, so "Vampire" is not in "Vamp" and "Vamp2x" is not in "Vamp2".
    for (const Member& c : {Member{"Vamp36", "Vamp", true}, Member{"Vamp", "Vamp", true},
                            Member{"xVamp36", "Vamp", true}, Member{"Vampire", "Vamp", false},
                            Member{"Lining36", "Vamp", false}, Member{"A.1", "A", true},
                            Member{"", "no_name", true}, Member{"Vamp2x", "Vamp2", false}})
        EXPECT_EQ(belongsToFamily(c.name, c.family), c.belongs) << c.name << " in " << c.family;

    DrawingRecord d = drawingOf({"Vamp36", "Vamp37", "Lining36"});
    DisplaySelection s(d, DisplaySelection::Mode::Selection);
    // Families are listed in order of first appearance, each only once.
    EXPECT_EQ(s.families(), (std::vector<std::string>{"Vamp", "Lining"}));
}

// A family starts checked when any of its members is visible. Opening reads the flags but writes
// none.
TEST(DisplaySelection, OpeningListsCheckedFamiliesAndChangesNothing) {
    DrawingRecord d = drawingOf({"Vamp36", "Vamp37", "Lining36", "Tongue36"});
    d.counts[1].setHidden(1); // Vamp partly shown: checked
    d.counts[3].setHidden(1); // Tongue all hidden: unchecked
    const auto before = d.counts;
    DisplaySelection s(d, DisplaySelection::Mode::Selection);
    EXPECT_TRUE(s.checked(0));
    EXPECT_TRUE(s.checked(1));
    EXPECT_FALSE(s.checked(2));
    // The listed pieces are the members of checked families: the two Vamps and Lining36, not the
    // hidden Tongue36.
    EXPECT_EQ(s.listed(), (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(d.counts, before);
    EXPECT_FALSE(s.changed());
}

TEST(DisplaySelection, ListChoicesAndButtonsSetTheHiddenFlags) {
    DrawingRecord d = drawingOf({"Vamp36", "Vamp37", "Lining36", "Tongue36"});
    d.counts[1].setHidden(1);
    d.counts[3].setHidden(1);
    DisplaySelection s(d, DisplaySelection::Mode::Selection);

    // Checking a family shows its pieces; unchecking one only unlists them.
    s.setChecked(2, true);
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{0, 0, 0, 0}));
    s.setChecked(1, false);
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(s.listed(), (std::vector<size_t>{0, 1, 3}));

    s.toggle(1); // Vamp37
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{0, 1, 0, 0}));
    // Only the listed indices 0, 1 and 3 flip, from [0,1,·,0] to [1,0,·,1]. The unlisted index 2
    // keeps its 0.
    s.invertListed();
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{1, 0, 0, 1}));
    // checkAll relists every family but leaves the flags untouched.
    s.checkAll();
    EXPECT_EQ(s.listed().size(), 4u);
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{1, 0, 0, 1}));
    s.showAll();
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{0, 0, 0, 0}));

    // Nothing visible: OK is refused and changes nothing.
    s.uncheckAll();
    EXPECT_TRUE(s.listed().empty());
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_FALSE(s.accept());
    s.checkAll();
    // Being listed is not enough: accept needs at least one listed piece that is visible.
    EXPECT_FALSE(s.accept()); // listed, but none visible
    s.toggle(2);
    EXPECT_TRUE(s.accept());
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{1, 1, 0, 1}));
}

// In Quantity mode, cancel restores the counts as they were at construction. That includes
// quantity changes made by applyBatchQuantities outside the selection object.
TEST(DisplaySelection, CancelRestoresVisibilityAndQuantities) {
    DrawingRecord d = drawingOf({"Vamp36", "Vamp37", "Lining36"});
    d.counts[2].setHidden(1);
    d.counts[0].setLeftCompleted(4);
    const auto before = d.counts;
    DisplaySelection s(d, DisplaySelection::Mode::Quantity);
    s.toggle(0);
    s.setChecked(1, true);
    applyBatchQuantities(d, BatchQuantities{25, 1, 30, 2, false});
    ASSERT_TRUE(s.changed());
    s.cancel();
    EXPECT_EQ(d.counts, before);
}

TEST(DisplaySelection, SizeMarkTargetsLeaveTheLibraryAsItWas) {
    DrawingRecord d = drawingOf({"Vamp36", "Lining36", "Vamp37", "Vamp38"});
    d.counts[3].setHidden(1);
    const auto before = d.counts;
    // The current piece is 2 (Vamp37), so only the Vamp family is shown: Lining is hidden and
    // Vamp38 is unhidden. Accept reports the visible listed pieces, 2 and 3, as targets and then
    // puts the counts back exactly.
    DisplaySelection s(d, DisplaySelection::Mode::SizeMarkTargets, 2);
    // Only the current piece's family is shown at the start.
    EXPECT_EQ(hiddenFlags(d), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(s.listed(), (std::vector<size_t>{0, 2, 3}));
    s.toggle(0);
    std::vector<size_t> targets;
    ASSERT_TRUE(s.accept(&targets));
    EXPECT_EQ(targets, (std::vector<size_t>{2, 3}));
    EXPECT_EQ(d.counts, before);
}

// Thirty names at 24 per page give two pages.
TEST(DisplaySelection, PagesOfTwentyFour) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("Vamp" + std::to_string(30 + i));
    DrawingRecord d;
    for (const auto& n : names)
        d.counts.push_back(PieceCount::withDefaults(n, ""));
    d.pieces.resize(names.size());
    d.rebuildWorkingPieces();
    DisplaySelection s(d, DisplaySelection::Mode::Selection);
    EXPECT_EQ(s.pageCount(), 2u);
    // previousPage on the first page and nextPage on the last both stay where they are.
    s.previousPage();
    EXPECT_EQ(s.page(), 0u);
    s.nextPage();
    s.nextPage();
    EXPECT_EQ(s.page(), 1u);
    EXPECT_EQ(s.pageStart(), 24u);
    s.setChecked(0, true); // a list change starts again at the first page
    EXPECT_EQ(s.page(), 0u);
    s.uncheckAll();
    // An empty list still counts as one page.
    EXPECT_EQ(s.pageCount(), 1u);
}
