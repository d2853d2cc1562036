// Batch quantity dialog and single piece quantity editor.
#include "workspace/ui/CModifyCntDlg.h"
#include "settings/LanguageTable.h"
#include "workspace/ui/CModifyOneCntDlg.h"

#include "../../WidgetFind.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {
const LanguageTable kTexts; // empty: ids stand for the texts
}
using test::byControlId;
using test::byTextId;

// Typing 3 into the left completed field (1004) and then checking "only planned" (text id 1078)
// must empty and disable that field. Unchecking must bring the 3 back.
TEST(CModifyCntDlg, OnlyPlannedClearsAndRestoresTheCompletedFields) {
    // Builds the dialog for four pieces with the left/right rows present. The 4 appears in field
    // 1002.
    CModifyCntDlg dlg(4, true, kTexts);
    dlg.show();
    EXPECT_EQ(byControlId<QLineEdit>(&dlg, 1002)->text(), "4");
    auto* leftCompleted = byControlId<QLineEdit>(&dlg, 1004);
    leftCompleted->setText("3");
    auto* only = byTextId<QCheckBox>(&dlg, 1078);
    only->setChecked(true);
    EXPECT_EQ(leftCompleted->text(), "");
    EXPECT_FALSE(leftCompleted->isEnabled());
    only->setChecked(false);
    EXPECT_EQ(leftCompleted->text(), "3");

    byControlId<QLineEdit>(&dlg, 1003)->setText(""); // planned must be given
    // With the planned field empty, OK is refused and the dialog stays open.
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_TRUE(dlg.isVisible());
    byControlId<QLineEdit>(&dlg, 1003)->setText("8");
    // The box is checked again before the accepted OK, so quantities() reports onlyPlanned
    // together with the 8.
    only->setChecked(true);
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.quantities().leftPlanned, 8);
    EXPECT_TRUE(dlg.quantities().onlyPlanned);
}

// With false as the second argument, the right field 1005 and its label 1068 stay hidden, and
// labels 1065 and 1066 carry text ids 100012 and 100013.
TEST(CModifyCntDlg, WithoutLeftRightTheRightRowsAreHidden) {
    CModifyCntDlg dlg(2, false, kTexts);
    dlg.show();
    EXPECT_FALSE(byControlId<QLineEdit>(&dlg, 1005)->isVisible());
    EXPECT_FALSE(byControlId<QLabel>(&dlg, 1068)->isVisible());
    EXPECT_EQ(textId(byControlId<QLabel>(&dlg, 1065)), 100012);
    EXPECT_EQ(textId(byControlId<QLabel>(&dlg, 1066)), 100013);
}

// PlaceOver puts the editor's top on the rect's top and its middle on the rect's middle. For (100,
// 50, 80, 60) that means y = 50 and x + width/2 = 140.
TEST(CModifyOneCntDlg, OkWritesTheCountsAndHides) {
    QWidget preview;
    preview.resize(400, 300);
    CModifyOneCntDlg editor(kTexts, &preview);
    preview.show();
    PieceCount c = PieceCount::withDefaults("p", "1");
    QSignalSpy applied(&editor, &CModifyOneCntDlg::applied);
    editor.Edit(&c, 3, false);
    editor.PlaceOver(QRect(100, 50, 80, 60));
    EXPECT_EQ(editor.y(), 50);
    EXPECT_EQ(editor.x() + editor.width() / 2, QRect(100, 50, 80, 60).center().x());
    // Edit was called with false, so field 1004 is hidden. The 77 typed into it still leaves
    // rightPlanned at its default of 10.
    EXPECT_FALSE(byControlId<QLineEdit>(&editor, 1004)->isVisible());
    byControlId<QLineEdit>(&editor, 1002)->setText("6");
    byControlId<QLineEdit>(&editor, 1003)->setText("2");
    byControlId<QLineEdit>(&editor, 1004)->setText("77");
    byTextId<QPushButton>(&editor, 1)->click();
    EXPECT_EQ(c.leftPlanned(), 6);
    EXPECT_EQ(c.leftCompleted(), 2);
    EXPECT_EQ(c.rightPlanned(), 10);
    EXPECT_FALSE(editor.isVisible());
    // One applied signal is expected, carrying the index 3 that was passed to Edit.
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).toInt(), 3);
}
