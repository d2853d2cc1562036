// Piece properties: the touched rule, same counts, multi-selection edits,
// the group radio and the stop at an empty field.
#include "workspace/core/PiecePropertyEditor.h"
#include "settings/CIni.h"

#include "../platform/TempDir.h"

#include <gtest/gtest.h>

using namespace plaquet;
using Field = PiecePropertyEditor::Field;

namespace {
struct PropertyFixture : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.file("layout_cfg.ini");
    Project project;
    Settings settings;
    PiecePropertyEditor editor{project, settings, path};

    void SetUp() override {
        DrawingRecord d;
        for (const char* name : {"vamp", "tab", "heel"}) {
            PieceCount c = PieceCount::withDefaults(name, "40");
            c.setLeftCompleted(3);
            d.counts.push_back(c);
        }
        project.drawings.push_back(d);
        project.drawings.push_back(d);
        project.selection = {0, 1};
    }
    PieceCount& count(int d, int p) { return project.drawings[d].counts[p]; }
};
} // namespace

TEST_F(PropertyFixture, EditsCountOnlyAfterThePointerWasOverThePanel) {
    editor.refresh({});
    EXPECT_EQ(editor.fields().name, "tab");
    EXPECT_EQ(editor.fields().leftRemaining, "7");
    EXPECT_FALSE(editor.edit(Field::LeftPlanned, "12"));
    EXPECT_EQ(count(0, 1).leftPlanned(), 10);

    editor.touch();
    EXPECT_TRUE(editor.edit(Field::LeftPlanned, "12")); // same counts is on by default
    EXPECT_EQ(editor.fields().rightPlanned, "12");
    EXPECT_EQ(count(0, 1).leftPlanned(), 12);
    EXPECT_EQ(count(0, 1).rightPlanned(), 12);
    EXPECT_EQ(editor.fields().leftRemaining, "9");

    editor.refresh({}); // every refresh needs a new touch
    EXPECT_FALSE(editor.edit(Field::Size, "41"));
    EXPECT_EQ(count(0, 1).sizeText(), "40");
}

TEST_F(PropertyFixture, SameCountOffLeavesTheOtherFootAndIsStored) {
    editor.setSameCount(false);
    EXPECT_EQ(CIni(path).ReadString("layout_set", "same_cnt"), "0");
    editor.refresh({});
    editor.touch();
    editor.edit(Field::RightPlanned, "4");
    EXPECT_EQ(count(0, 1).rightPlanned(), 4);
    EXPECT_EQ(count(0, 1).leftPlanned(), 10);
    editor.edit(Field::LeftPlanned, "-2"); // negative planned counts are ignored
    EXPECT_EQ(count(0, 1).leftPlanned(), 10);
}

TEST_F(PropertyFixture, ApplyStopsAtTheFirstEmptyField) {
    settings.same_cnt = 0;
    editor.refresh({});
    editor.touch();
    editor.edit(Field::LeftCompleted, "6");
    editor.edit(Field::RightPlanned, " ");
    editor.edit(Field::Name, "tongue");
    editor.setFootOn(false);
    // Steps before the empty field hold; the name and foot after it do not.
    EXPECT_EQ(count(0, 1).leftCompleted(), 6);
    EXPECT_EQ(count(0, 1).name(), "tab");
    EXPECT_EQ(count(0, 1).footMode(), 1);

    editor.edit(Field::RightPlanned, "8");
    EXPECT_EQ(count(0, 1).rightPlanned(), 8);
    EXPECT_EQ(count(0, 1).name(), "tongue");
    EXPECT_EQ(count(0, 1).footMode(), 0);
    editor.setFootOn(true); // switched back on: the left foot comes first
    EXPECT_EQ(count(0, 1).footMode(), 1);
}

TEST_F(PropertyFixture, GroupRadioSetsPlannedCountsOnTheWholeDrawing) {
    settings.same_cnt = 0;
    editor.refresh({});
    editor.touch();
    editor.edit(Field::LeftPlanned, "20");
    editor.edit(Field::RightPlanned, "30");
    editor.setApplyToGroup(true);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(count(0, p).leftPlanned(), 20);
        EXPECT_EQ(count(0, p).rightPlanned(), 30);
        EXPECT_EQ(count(0, p).leftCompleted(), 3);
    }
    EXPECT_EQ(count(1, 0).leftPlanned(), 10); // other drawings untouched
}

TEST_F(PropertyFixture, MultiSelectionEditsEverySelectedPiece) {
    count(1, 2).setFootMode(0);
    PiecePropertyEditor::PieceRefs three{{0, 0}, {0, 2}, {1, 2}};
    editor.refresh(three);
    EXPECT_EQ(editor.mode(), PiecePropertyEditor::Mode::Multi);
    EXPECT_EQ(editor.fields().name, "Select 3");
    EXPECT_FALSE(editor.fields().footOn);
    EXPECT_FALSE(editor.fields().radiosEnabled);
    editor.touch();
    editor.edit(Field::RightCompleted, "5");
    editor.edit(Field::LeftPlanned, "7");
    for (auto [d, p] : three) {
        EXPECT_EQ(count(d, p).rightCompleted(), 5);
        EXPECT_EQ(count(d, p).leftPlanned(), 7);
        EXPECT_EQ(count(d, p).rightPlanned(), 7);
    }
    EXPECT_EQ(count(0, 1).rightCompleted(), 0);
    editor.setFootOn(true);
    EXPECT_EQ(count(1, 2).footMode(), 1);

    // The name acts on the current piece only and keeps its counts.
    editor.edit(Field::Name, "tongue");
    EXPECT_EQ(count(0, 1).name(), "tongue");
    EXPECT_EQ(count(0, 1).leftCompleted(), 3);
    EXPECT_EQ(count(0, 1).leftPlanned(), 10);
}

TEST(PiecePropertyEditor, SpinArrows) {
    struct Case {
        const char* text;
        int delta;
        const char* result;
    } cases[] = {{"0", -1, "0"},   {"4", 1, "5"},   {"4", -1, "3"},
                 {"", -1, "1"},    {"", 1, "1"},    {"abc", 1, "1"},
                 {" 9 ", 1, "10"}, {"-5", -1, "0"}, {"2147483647", 1, "2147483647"}};
    for (const auto& c : cases)
        EXPECT_EQ(PiecePropertyEditor::spin(c.text, c.delta), c.result) << c.text << c.delta;
}

TEST_F(PropertyFixture, RenameToAnotherPiecesNameAndSizeIsRefused) {
    editor.refresh({});
    editor.touch();
    // Typed letter by letter, as the panel applies it: "he" and "hee" are
    // the piece's own, "heel" with size 40 is the third piece's.
    for (const char* typed : {"h", "he", "hee", "heel"})
        editor.edit(Field::Name, typed);
    EXPECT_TRUE(editor.fields().nameTaken);
    EXPECT_EQ(count(0, 1).name(), "hee") << "the taken name is never stored";
    EXPECT_EQ(editor.fields().name, "heel") << "the field keeps what was typed until it ends";

    // The edit ends: refused, and the piece is called what it was when shown.
    EXPECT_TRUE(editor.settleName());
    EXPECT_EQ(count(0, 1).name(), "tab");
    EXPECT_EQ(editor.fields().name, "tab");
    EXPECT_FALSE(editor.fields().nameTaken);
    EXPECT_FALSE(editor.settleName()) << "said once";

    // Another size makes it a piece of its own; the other drawing's "heel"
    // does not count.
    editor.edit(Field::Name, "heel");
    editor.edit(Field::Size, "41");
    EXPECT_FALSE(editor.fields().nameTaken);
    EXPECT_EQ(count(0, 1).name(), "heel");
    EXPECT_EQ(count(0, 1).sizeText(), "41");
    EXPECT_FALSE(editor.settleName());
}

TEST_F(PropertyFixture, PiecesThatAlreadyShareANameKeepTheirCountsEditable) {
    count(0, 2).setName("tab"); // as a drawing may come
    editor.refresh({});
    editor.touch();
    EXPECT_TRUE(editor.edit(Field::LeftPlanned, "5"));
    EXPECT_EQ(count(0, 1).leftPlanned(), 5);
    EXPECT_FALSE(editor.fields().nameTaken);
    EXPECT_FALSE(editor.settleName());
}
