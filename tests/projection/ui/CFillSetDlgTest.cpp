// The fill settings dialog and the fill entry dialog offscreen: entries
// added in size order, duplicate and missing selections refused with their
// messages, OK saving fill_cfg.ini (deleting it when empty), Cancel undoing.
#include "projection/ui/CFillSetDlg.h"
#include "projection/ui/CPrjColorSetDlg.h"
#include "platform/IniDocument.h"
#include "settings/LanguageTable.h"
#include "tests/WidgetFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace plaquet {
namespace {

struct FillDialog : ::testing::Test {
    LanguageTable texts;
    FillColors fill;
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("plaquet-filldlg-" + std::to_string(::getpid()));
    std::string path = (dir / "fill_cfg.ini").string();
    std::vector<QString> messages;
    std::vector<std::string> keysToType; // what the operator types into the next entry dialogs

    void SetUp() override {
        std::filesystem::create_directories(dir);
        CFillSetDlg::showMessage = [this](QWidget*, const QString& t) { messages.push_back(t); };
        CPrjColorSetDlg::showMessage = [this](QWidget*, const QString& t) { messages.push_back(t); };
        CFillSetDlg::runEntry = [this](CPrjColorSetDlg& d) {
            test::byControlId<QLineEdit>(&d, 1002)->setText(QString::fromStdString(keysToType.front()));
            test::byControlId<QCheckBox>(&d, 1047)->setChecked(true);
            keysToType.erase(keysToType.begin());
            d.tryAccept();
            return d.result() == QDialog::Accepted;
        };
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::vector<QString> rows(QTableWidget* list) {
        std::vector<QString> r;
        for (int i = 0; i < list->rowCount(); ++i)
            r.push_back(list->item(i, 2)->text());
        return r;
    }
};

TEST_F(FillDialog, AddsInSizeOrderAndSavesOnOk) {
    CFillSetDlg dlg(fill, path, texts);
    keysToType = {"38", "40", " 39 ", "39", ""};
    for (int i = 0; i < 5; ++i)
        dlg.addEntry();
    // Stored 40, 39, 38 and listed the other way round; the repeated 39 was
    // refused with 100044 and the empty key left the dialog open silently.
    EXPECT_EQ(rows(dlg.sizeList()), (std::vector<QString>{"38", "39", "40"}));
    ASSERT_EQ(fill.sizes.size(), 3u);
    EXPECT_EQ(fill.sizes[0].key, "40");
    EXPECT_EQ(messages, (std::vector<QString>{"100044"}));

    // Edit and Delete want a selected row.
    dlg.editEntry();
    dlg.deleteEntry();
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages.back(), "100034");

    // Unchecking 40 in the list and OK: saved with the flag.
    dlg.sizeList()->item(2, 0)->setCheckState(Qt::Unchecked);
    dlg.accept();
    FillColors saved;
    ASSERT_TRUE(saved.load(path));
    ASSERT_EQ(saved.sizes.size(), 3u);
    EXPECT_EQ(saved.sizes[0].key, "40");
    EXPECT_EQ(saved.sizes[0].enabled, 0);
    EXPECT_EQ(saved.sizes[1].enabled, 1);
}

TEST_F(FillDialog, DeletingEverythingDeletesTheFileAndCancelRestores) {
    fill.addSize({1, 255, "38"});
    fill.addSize({1, 65280, "39"});
    ASSERT_EQ(fill.save(path), "");
    {
        CFillSetDlg dlg(fill, path, texts);
        dlg.sizeList()->selectRow(0);
        dlg.deleteEntry();
        EXPECT_EQ(fill.sizes.size(), 1u);
        dlg.reject(); // Cancel puts the table back
    }
    EXPECT_EQ(fill.sizes.size(), 2u);
    {
        CFillSetDlg dlg(fill, path, texts);
        for (int i = 0; i < 2; ++i) {
            dlg.sizeList()->selectRow(0);
            dlg.deleteEntry();
        }
        dlg.accept();
    }
    EXPECT_TRUE(fill.sizes.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FillDialog, NameModeShowsTheNameListAndExportAddsTheExtension) {
    fill.mode = FillColors::kByName;
    fill.addSize({1, 255, "38"});
    fill.colorByName("Toe");
    CFillSetDlg dlg(fill, path, texts);
    EXPECT_FALSE(dlg.sizeList()->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.nameList()->isVisibleTo(&dlg));
    EXPECT_EQ(rows(dlg.nameList()), (std::vector<QString>{"Toe"}));
    const std::string target = (dir / "Shared.FiCfg").string();
    // The file dialog offers the fill files under a label in the interface
    // language.
    QString filter;
    texts.add(100360, "填充设置文件");
    CFillSetDlg::chooseFile = [&](QWidget*, bool, const QString& f) {
        filter = f;
        return target;
    };
    dlg.exportFile();
    EXPECT_EQ(filter, QString::fromUtf8("填充设置文件 (*.ficfg)"));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target + ".ficfg"));
}

TEST_F(FillDialog, AnUnknownFillTypeIsBySizeInTheFillTheDialogAndAfterOk) {
    // Pieces are filled and labels grouped by size unless the file says 1;
    // the dialog must show that, and OK must not turn it into "by name".
    for (const char* type : {"2", "-1", "x"}) {
        std::ofstream(path) << "[fill_set]\r\ncount=1\r\nfill_type=" << type
                            << "\r\n[fill1]\r\nsize=38\r\nenable=1\r\ncolor=65280\r\n";
        ASSERT_TRUE(fill.load(path)) << type;
        EXPECT_EQ(fill.mode, FillColors::kBySize) << type;
        EXPECT_EQ(fill.colorFor("Toe", "38"), 65280u) << type;
        CFillSetDlg dlg(fill, path, texts);
        EXPECT_TRUE(dlg.sizeList()->isVisibleTo(&dlg)) << type;
        EXPECT_FALSE(dlg.nameList()->isVisibleTo(&dlg)) << type;
        dlg.accept();
        EXPECT_EQ(fill.mode, FillColors::kBySize) << type;
        EXPECT_EQ(IniDocument::load(path).value("fill_set", "fill_type"), "0") << type;
    }
}

} // namespace
} // namespace plaquet
