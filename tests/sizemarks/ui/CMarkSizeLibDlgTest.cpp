// Size tooth library dialog: fields follow the chosen entry, in-place edits
// follow the library's rules, OK saves and Cancel puts everything back.
#include "sizemarks/ui/CMarkSizeLibDlg.h"

#include "platform/IniDocument.h"
#include "settings/LanguageTable.h"

#include "../../WidgetFind.h"
#include "../../platform/TempDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace plaquet;
using test::byControlId;
using test::byTextId;

namespace {

// The tests depend on two entries that differ: the default entry first, then "Men" with width 3
// and inward set. Entry 0 keeps the default width, which the dialog shows as "2.50".
SizeLibrary twoEntries() {
    SizeLibrary lib;
    lib.entries.push_back(SizeLibrary::defaultEntry());
    SizeLibEntry b = SizeLibrary::defaultEntry();
    b.name = "Men";
    b.width = 3;
    b.inward = 1;
    lib.entries.push_back(b);
    return lib;
}

} // namespace

// The width is typed while entry 0 is chosen and is only committed by choosing entry 1. It is
// written back into entry 0 before the fields reload with entry 1's width of 3 and its inward
// flag. Choosing an entry also resets the chosen size to 0.
TEST(CMarkSizeLibDlg, ChoosingAnotherEntryKeepsTheTypedValuesWithTheEntryTheyWereTypedFor) {
    test::TempDir dir;
    SizeLibrary lib = twoEntries();
    LanguageTable texts;
    CMarkSizeLibDlg dlg(lib, dir.file("size_lib.ini"), texts);
    auto* width = byControlId<QLineEdit>(&dlg, 1116);
    auto* inward = byControlId<QCheckBox>(&dlg, 1115);
    EXPECT_EQ(width->text(), "2.50");
    width->setText("1.75");
    dlg.chooseEntry(1);
    EXPECT_EQ(lib.entries[0].width, 1.75);
    EXPECT_EQ(width->text(), "3.00"); // the new entry's own value
    EXPECT_TRUE(inward->isChecked());
    // The chosen row is drawn white on blue.
    EXPECT_EQ(dlg.entryList()->item(1, 1)->background().color(), QColor(0, 0, 255));
    EXPECT_EQ(dlg.entryList()->item(0, 1)->background().color(), QColor(Qt::white));
    EXPECT_EQ(lib.chosenEntry, 1);
    EXPECT_EQ(lib.chosenSize, 0);
}

// Edits made in the tables go straight into the library. A pattern typed as "vhv" is stored and
// shown as "VHV". Renaming size 0 to the existing "4", or entry 1 to the existing "Default", is
// refused and the old text comes back.
TEST(CMarkSizeLibDlg, InPlaceEditsStoreUpperCasePatternsAndRefuseDuplicates) {
    test::TempDir dir;
    SizeLibrary lib = twoEntries();
    LanguageTable texts;
    CMarkSizeLibDlg dlg(lib, dir.file("size_lib.ini"), texts);
    dlg.sizeList()->item(0, 2)->setText("vhv");
    EXPECT_EQ(lib.entries[0].patterns[0], "VHV");
    EXPECT_EQ(dlg.sizeList()->item(0, 2)->text(), "VHV");
    dlg.sizeList()->item(0, 1)->setText("4"); // the other size's text
    EXPECT_EQ(lib.entries[0].sizes[0], "3");
    EXPECT_EQ(dlg.sizeList()->item(0, 1)->text(), "3");
    dlg.entryList()->item(1, 1)->setText("Default");
    EXPECT_EQ(lib.entries[1].name, "Men");

    // The default entry's sizes are "3" and "4", so the added size follows on as "5" and the list
    // grows to three rows.
    dlg.addSize();
    EXPECT_EQ(lib.entries[0].sizes.back(), "5");
    EXPECT_EQ(dlg.sizeList()->rowCount(), 3);
    // The new entry becomes the third row. Its column 0 holds "3", the row's number counted from
    // 1.
    dlg.addEntry();
    EXPECT_EQ(dlg.entryList()->item(2, 1)->text(), "NewLib1");
    EXPECT_EQ(dlg.entryList()->item(2, 0)->text(), "3");
}

// The first dialog adds an entry, deletes a size and edits the height, then Cancel puts the
// library back equal to the copy taken before. The second dialog's OK writes the file, and loading
// it back shows the two original entries with height 7.
TEST(CMarkSizeLibDlg, OkSavesTheFileAndCancelRestoresTheLibrary) {
    test::TempDir dir;
    std::string path = dir.file("size_lib.ini");
    SizeLibrary lib = twoEntries();
    const SizeLibrary before = lib;
    LanguageTable texts;
    {
        CMarkSizeLibDlg dlg(lib, path, texts);
        dlg.addEntry();
        dlg.deleteSize(0);
        byControlId<QLineEdit>(&dlg, 1117)->setText("7");
        dlg.reject();
    }
    EXPECT_EQ(lib, before);
    {
        CMarkSizeLibDlg dlg(lib, path, texts);
        byControlId<QLineEdit>(&dlg, 1117)->setText("7");
        byTextId<QPushButton>(&dlg, 1)->click();
    }
    SizeLibrary back;
    back.load(path);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].height, 7.0);
}

// The file is made one byte larger than IniDocument allows, so the library cannot read it. OK must
// then refuse to overwrite it. Exactly one message, starting with "100320" and naming the path, is
// captured, and the file's size is unchanged.
TEST(CMarkSizeLibDlg, OkSaysWhenTheLibraryIsNotSavedOverAFileItCouldNotRead) {
    test::TempDir dir;
    const std::string path = dir.write("size_lib.ini", "[size_lib]\ncount=1\n");
    std::filesystem::resize_file(path, IniDocument::kMaxFileBytes + 1);
    SizeLibrary lib;
    lib.load(path);
    LanguageTable texts;
    std::vector<QString> messages;
    CMarkSizeLibDlg::showMessage = [&](QWidget*, const QString&, const QString& m) { messages.push_back(m); };
    {
        CMarkSizeLibDlg dlg(lib, path, texts);
        byTextId<QPushButton>(&dlg, 1)->click();
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("100320")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(path)));
    EXPECT_EQ(std::filesystem::file_size(path), IniDocument::kMaxFileBytes + 1);
}
