// Add-rectangle dialog: what keeps it open, and the colour that carries over.
#include "workspace/ui/CAddRectDlg.h"
#include "settings/LanguageTable.h"
#include "projection/ui/ColourSwatch.h"

#include "../../WidgetFind.h"
#include "../../platform/TempDir.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;
using test::byControlId;
using test::byTextId;

// The drawing already holds a rectangle made from the default input, so the dialog's untouched
// defaults collide with it. showMessage is swapped for a recorder of caption and text, and
// restored at the end.
TEST(CAddRectDlg, DuplicateAndTooThinRectanglesKeepTheDialogOpen) {
    test::TempDir dir;
    Settings settings;
    DrawingRecord drawing;
    addRectangle(drawing, RectangleInput{});
    LanguageTable texts;
    texts.add(100035, "Note");
    texts.add(100060, "Same name and size");
    QStringList messages;
    auto oldMessage = CAddRectDlg::showMessage;
    CAddRectDlg::showMessage = [&](QWidget*, const QString& caption, const QString& m) {
        messages << caption + ": " + m;
    };

    CAddRectDlg dlg(drawing, settings, dir.file("layout_cfg.ini"), texts);
    dlg.show();
    auto* ok = byTextId<QPushButton>(&dlg, 1);
    ok->click(); // the defaults again: same name and size
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Note: Same name and size");

    // This second refusal keeps the dialog open without a call to showMessage, so messages still
    // holds one entry.
    byControlId<QLineEdit>(&dlg, 1003)->setText("11");
    byControlId<QLineEdit>(&dlg, 1005)->setText("0.0005");
    ok->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages.size(), 1);
    CAddRectDlg::showMessage = oldMessage;
}

// The chooser hook returns 10, 20, 30 as red, green, blue, and the stored colour 0x1E140A holds
// them with red in the low byte: 0x0A, 0x14, 0x1E.
TEST(CAddRectDlg, ChosenColourIsTheNextDefaultAlsoAfterARestart) {
    test::TempDir dir;
    const std::string path = dir.file("layout_cfg.ini");
    auto oldChooser = ColourSwatch::chooser;
    ColourSwatch::chooser = [](const QColor&, QWidget*) { return QColor(10, 20, 30); };
    {
        Settings settings;
        DrawingRecord drawing;
        const LanguageTable texts;
        CAddRectDlg dlg(drawing, settings, path, texts);
        dlg.show();
        QTest::mouseClick(byControlId<ColourSwatch>(&dlg, 1131), Qt::LeftButton, {}, QPoint(2, 2));
        byTextId<QPushButton>(&dlg, 1)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.input().colour, 0x1E140Au);
    }
    ColourSwatch::chooser = oldChooser;

    // A fresh Settings loaded from the same file shows that the choice reached the ini file and
    // not just the first Settings object.
    Settings restarted;
    restarted.load(path);
    DrawingRecord drawing;
    const LanguageTable texts;
    CAddRectDlg next(drawing, restarted, path, texts);
    EXPECT_EQ(byControlId<ColourSwatch>(&next, 1131)->colour(), 0x1E140Au);
}
