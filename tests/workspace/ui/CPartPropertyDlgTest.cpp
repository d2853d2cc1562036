// Piece properties panel: the pointer rule, live edits, spins and the lock
// on completed counts.
#include "workspace/ui/CPartPropertyDlg.h"
#include "settings/LanguageTable.h"
#include "settings/CIni.h"

#include "../../WidgetFind.h"
#include "../../platform/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {
const LanguageTable kTexts; // empty: ids stand for the texts
}
using test::byControlId;
using test::byTextId;

namespace {
// Three counts with default quantities (10 per foot, as the first test reads) and the same size
// "40", with the first one selected. The panel is shown and exposed before each test so pointer
// and focus events reach it.
struct PanelFixture : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.file("layout_cfg.ini");
    Project project;
    Settings settings;
    std::unique_ptr<CPartPropertyDlg> panel;

    void SetUp() override {
        DrawingRecord d;
        for (const char* name : {"vamp", "tab", "heel"})
            d.counts.push_back(PieceCount::withDefaults(name, "40"));
        project.drawings.push_back(d);
        project.selection = {0, 0};
        panel = std::make_unique<CPartPropertyDlg>(project, settings, path, kTexts);
        panel->resize(320, 400);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    QLineEdit* edit(int id) { return byControlId<QLineEdit>(panel.get(), id); }
    // Moves the pointer from outside the panel onto it.
    void pointerOver() {
        // Starting outside makes the second move an entry onto the panel, which is what marks the
        // editor touched.
        QTest::mouseMove(panel.get(), QPoint(-20, -20));
        QTest::mouseMove(panel.get(), QPoint(5, 5));
    }
    PieceCount& count(int p) { return project.drawings[0].counts[p]; }
};
} // namespace

TEST_F(PanelFixture, TypingCountsOnlyAfterThePointerWasOverThePanel) {
    QSignalSpy redraw(panel.get(), &CPartPropertyDlg::piecesChanged);
    panel->Refresh({});
    EXPECT_EQ(edit(1002)->text(), "vamp");
    edit(1003)->setText("12");
    // Before the pointer has been over the panel, the text changes but the count keeps its 10.
    EXPECT_EQ(count(0).leftPlanned(), 10);

    panel->Refresh({});
    pointerOver();
    EXPECT_TRUE(panel->editor().touched());
    edit(1003)->setText("12");
    // With settings.same_cnt as it starts, a left planned edit is copied to the right field and
    // count; once the box is unticked in a later test, the right count stays 10.
    EXPECT_EQ(edit(1005)->text(), "12");
    EXPECT_EQ(count(0).leftPlanned(), 12);
    EXPECT_EQ(count(0).rightPlanned(), 12);
    EXPECT_EQ(edit(1112)->text(), "12");
    EXPECT_GE(redraw.count(), 1);
}

TEST_F(PanelFixture, NoEditIsDroppedUnseen) {
    // Reached with Tab, the panel takes typing.
    panel->Refresh({});
    edit(1002)->setFocus();
    QApplication::processEvents();
    panel->Refresh({});
    // A plain setFocus followed by Refresh does not count as touched; only focus reached with Tab
    // does, as the next edit shows.
    ASSERT_FALSE(panel->editor().touched());
    edit(1003)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    edit(1003)->setText("7");
    EXPECT_EQ(count(0).leftPlanned(), 7);

    // With no piece shown there is nowhere for typing to go: nothing takes it.
    panel->Clear();
    for (int id : {1002, 1044, 1003, 1004, 1005, 1006})
        EXPECT_TRUE(edit(id)->isReadOnly()) << id;
    for (const char* spin : {"1108up", "1108down", "1110up", "1109up"})
        EXPECT_FALSE(panel->findChild<QToolButton*>(spin)->isEnabled()) << spin;
    panel->Refresh({});
    EXPECT_FALSE(edit(1003)->isReadOnly());
    EXPECT_TRUE(panel->findChild<QToolButton*>("1108up")->isEnabled());
}

TEST_F(PanelFixture, SpinsAndTheCompletedLock) {
    count(0).setLeftPlanned(0);
    panel->Refresh({});
    pointerOver();
    auto* down = panel->findChild<QToolButton*>("1108down");
    auto* up = panel->findChild<QToolButton*>("1108up");
    down->click();
    EXPECT_EQ(edit(1003)->text(), "0");
    up->click();
    EXPECT_EQ(count(0).leftPlanned(), 1);

    // Completed counts are locked until button 1114 is clicked: before that the completed field is
    // read-only and its up spin is disabled.
    EXPECT_TRUE(edit(1004)->isReadOnly());
    EXPECT_FALSE(panel->findChild<QToolButton*>("1109up")->isEnabled());
    byTextId<QPushButton>(panel.get(), 1114)->click();
    EXPECT_FALSE(edit(1004)->isReadOnly());
    panel->findChild<QToolButton*>("1109up")->click();
    EXPECT_EQ(count(0).leftCompleted(), 1);
}

TEST_F(PanelFixture, MultiSelectionEditsAllThreeAndSameCountIsStored) {
    // With three pieces selected, the name field shows a summary instead of a name, field 1112
    // goes blank, and an edit is written to every selected count.
    panel->Refresh({{0, 0}, {0, 1}, {0, 2}});
    EXPECT_EQ(edit(1002)->text(), "Select 3");
    EXPECT_EQ(edit(1112)->text(), "");
    pointerOver();
    byTextId<QPushButton>(panel.get(), 1114)->click();
    edit(1006)->setText("5");
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(count(p).rightCompleted(), 5);

    // Unticking the box writes 0 to settings.same_cnt and at once to the ini file under
    // layout_set.
    byTextId<QCheckBox>(panel.get(), 1132)->click();
    EXPECT_EQ(settings.same_cnt, 0);
    EXPECT_EQ(CIni(path).ReadString("layout_set", "same_cnt"), "0");
    edit(1003)->setText("7");
    EXPECT_EQ(count(2).leftPlanned(), 7);
    EXPECT_EQ(count(2).rightPlanned(), 10);
}

TEST_F(PanelFixture, RenameToAnotherPiecesNameIsRefusedWhenTheEditEnds) {
    std::vector<QString> shown;
    CPartPropertyDlg::showMessage = [&](QWidget*, const QString&, const QString& text) {
        shown.push_back(text);
    };
    panel->Refresh({});
    pointerOver();
    QLineEdit* name = edit(1002);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "tab"); // the second piece's name, same size
    // Keystrokes are written live while the name stays unique: "t" and "ta" are stored, and the
    // third key makes "tab", a duplicate, so the count keeps "ta".
    EXPECT_EQ(count(0).name(), "ta");
    EXPECT_TRUE(shown.empty()) << "nothing is said while typing";
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(shown, std::vector<QString>{"100060"});
    // Return ends the edit, and the refused name goes back to the one held when the edit began,
    // "vamp", not the last written "ta".
    EXPECT_EQ(count(0).name(), "vamp");
    EXPECT_EQ(name->text(), "vamp");

    // Left by picking another piece: refused as well.
    QTest::keyClicks(name, "x"); // "vampx", its own
    name->setText("heel");
    // Changing the selection and refreshing ends the edit the same way and refuses "heel", while
    // the field now shows the newly selected piece, whose name is also "heel".
    project.selection = {0, 2};
    panel->Refresh({});
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(count(0).name(), "vamp");
    EXPECT_EQ(name->text(), "heel") << "the piece now shown";
    CPartPropertyDlg::showMessage = [](QWidget*, const QString&, const QString&) {};
}
