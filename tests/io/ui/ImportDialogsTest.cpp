// Import option dialogs: what reaches the settings and the file, and what
// keeps a dialog open.
#include "settings/CIni.h"
#include "settings/LanguageTable.h"
#include "io/ui/CFileDlgEx.h"
#include "io/ui/CImportPartSetDlg.h"
#include "io/ui/CImportSetDlg.h"
#include "io/ui/CPreDealDlg.h"
#include "projection/ui/ColourSwatch.h"

#include "../../WidgetFind.h"
#include "../../platform/TempDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {
const LanguageTable kTexts; // empty: ids stand for the texts
}
using test::byControlId;
using test::byTextId;

namespace {
// Every test gets a temporary ini file holding only min_area, loaded into the settings. TearDown
// restores runChild to a plain exec, so a test's stub does not leak into the next test.
struct ImportFixture : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.write("layout_cfg.ini", "[layout_set]\nmin_area=7.250000\n");
    Settings settings;
    void SetUp() override { settings.load(path); }
    void TearDown() override {
        CFileDlgEx::runChild = [](QDialog& d) { return d.exec(); };
    }

    // Each list item's text, with "+" appended when it is checked.
    QStringList listTexts(QWidget* dlg) {
        QStringList out;
        auto* list = byControlId<QListWidget>(dlg, 1012);
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text() + (list->item(i)->checkState() ? "+" : "");
        return out;
    }
};
} // namespace

// Options are copied to the settings even on reject. Box 1009 becomes combine_line, 1029 becomes
// dxf_txt and 1088 becomes pre_deal.
TEST_F(ImportFixture, FileDialogKeepsOptionsEvenWhenCancelled) {
    settings.dxf_txt = 1;
    CFileDlgEx dlg(settings, path, kTexts);
    EXPECT_TRUE(byTextId<QCheckBox>(&dlg, 1029)->isChecked());
    auto* preDeal = byTextId<QCheckBox>(&dlg, 1088);
    auto* preDealButton = byTextId<QPushButton>(&dlg, 1096);
    EXPECT_FALSE(preDealButton->isEnabled());
    preDeal->setChecked(true);
    EXPECT_TRUE(preDealButton->isEnabled());
    byTextId<QCheckBox>(&dlg, 1009)->setChecked(true);
    byTextId<QCheckBox>(&dlg, 1029)->setChecked(false);
    dlg.reject();
    EXPECT_EQ(settings.combine_line, 1);
    EXPECT_EQ(settings.dxf_txt, 0);
    EXPECT_EQ(settings.pre_deal, 1);
}

// runChild is stubbed to set the child dialog's hole box and accept it, so the pre-processing
// dialog never runs modally.
TEST_F(ImportFixture, PreDealWithNeitherStepSwitchesPreProcessingOff) {
    CFileDlgEx dlg(settings, path, kTexts);
    auto* preDeal = byTextId<QCheckBox>(&dlg, 1088);
    auto* preDealButton = byTextId<QPushButton>(&dlg, 1096);
    preDeal->setChecked(true);

    // Recognising holes keeps it on.
    CFileDlgEx::runChild = [](QDialog& d) {
        byTextId<QCheckBox>(&d, 1089)->setChecked(true);
        d.accept();
        return int(QDialog::Accepted);
    };
    preDealButton->click();
    EXPECT_TRUE(preDeal->isChecked());
    EXPECT_EQ(settings.deal_hole, 1);

    // With the hole step off, no step is left, so the pre-processing box unchecks and its button
    // disables.
    CFileDlgEx::runChild = [](QDialog& d) {
        byTextId<QCheckBox>(&d, 1089)->setChecked(false);
        d.accept();
        return int(QDialog::Accepted);
    };
    preDealButton->click();
    EXPECT_FALSE(preDeal->isChecked());
    EXPECT_FALSE(preDealButton->isEnabled());
    dlg.reject();
    EXPECT_EQ(settings.pre_deal, 0);
}

TEST_F(ImportFixture, PreDealOkTakesSwitchesAndColoursCancelNothing) {
    // The colour chooser always returns (1, 2, 3) and is restored afterwards. Accepting stores
    // that colour as 0x030201, with red in the low byte.
    auto oldChooser = ColourSwatch::chooser;
    ColourSwatch::chooser = [](const QColor&, QWidget*) { return QColor(1, 2, 3); };
    // The first pass rejects and leaves the defaults; the second accepts. An unchanged colour such
    // as out_color keeps its value either way.
    for (bool ok : {false, true}) {
        CPreDealDlg dlg(settings, kTexts);
        dlg.show();
        byTextId<QCheckBox>(&dlg, 1085)->setChecked(true);
        auto* hole3 = byControlId<ColourSwatch>(&dlg, 1097);
        QTest::mouseClick(hole3, Qt::LeftButton, {}, QPoint(2, 2));
        ok ? dlg.accept() : dlg.reject();
        EXPECT_EQ(settings.deal_inout, ok ? 1 : 0);
        EXPECT_EQ(settings.hole3_color, ok ? 0x030201 : 16776960);
        EXPECT_EQ(settings.out_color, 3499673);
    }
    ColourSwatch::chooser = oldChooser;
}

TEST_F(ImportFixture, PieceSettingsNoFilterHidesAreaAndLeavesItInTheFile) {
    settings.check_area = 1;
    CImportPartSetDlg dlg(settings, path, kTexts);
    dlg.show();
    auto* area = byControlId<QLineEdit>(&dlg, 1002);
    // The 7.25 from the file is shown with three decimals.
    EXPECT_EQ(area->text(), "7.250");
    EXPECT_TRUE(area->isVisible());

    // A bad area keeps the dialog open and writes nothing.
    area->setText("-2");
    byTextId<QRadioButton>(&dlg, 1101)->setChecked(true);
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(CIni(path).ReadString("layout_set", "sort_size", "absent"), "absent");

    // Choosing no filter hides the area field. OK then writes check_area 0 but leaves min_area as
    // the file had it.
    byTextId<QRadioButton>(&dlg, 1103)->click();
    EXPECT_FALSE(area->isVisible());
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    CIni ini(path);
    EXPECT_EQ(ini.ReadString("layout_set", "min_area"), "7.250000");
    EXPECT_EQ(ini.ReadString("layout_set", "check_area"), "0");
    EXPECT_EQ(ini.ReadString("layout_set", "sort_size"), "1");
}

// "vamp#x_38" split at "#" gives vamp and x_38, and index 0 is checked (index 2 has no part).
// Switching the separator to "_" regroups the list live to "vamp#x" and "38". With nothing
// checked, OK writes type 3 and index -2.
TEST_F(ImportFixture, NamingListRegroupsLiveAndNoPartGivesTypeThree) {
    settings.chosenParts = {0, 2};
    CImportSetDlg dlg("vamp#x_38", "", settings, path, kTexts);
    auto* useBlock = byTextId<QCheckBox>(&dlg, 1023);
    EXPECT_FALSE(useBlock->isEnabled());
    EXPECT_TRUE(byTextId<QCheckBox>(&dlg, 1022)->isChecked());
    EXPECT_EQ(listTexts(&dlg), (QStringList{"vamp+", "x_38"}));

    byControlId<QLineEdit>(&dlg, 1004)->setText("_");
    EXPECT_EQ(listTexts(&dlg), (QStringList{"vamp#x+", "38"}));

    byControlId<QListWidget>(&dlg, 1012)->item(0)->setCheckState(Qt::Unchecked);
    byTextId<QPushButton>(&dlg, 1)->click();
    CIni ini(path);
    EXPECT_EQ(ini.ReadString("layout_set", "txt_type"), "3");
    EXPECT_EQ(ini.ReadString("layout_set", "split_ch"), "_");
    EXPECT_EQ(ini.ReadString("layout_set", "index_txt"), "-2");
    EXPECT_EQ(settings.chosenParts, std::vector<int32_t>{-2});
}

// Ticking box 1023 lists the block name's parts before the text's. Box 1022 alone leaves only the
// block's parts. Cancel writes no txt_type.
TEST_F(ImportFixture, NamingSourceCheckBoxesRefillTheList) {
    settings.txt_type = 0;
    CImportSetDlg dlg("T#1", "B#2", settings, path, kTexts);
    byTextId<QCheckBox>(&dlg, 1023)->click(); // both sources
    EXPECT_EQ(listTexts(&dlg), (QStringList{"B", "2T", "1"}));
    byTextId<QCheckBox>(&dlg, 1022)->click(); // block name only
    EXPECT_EQ(listTexts(&dlg), (QStringList{"B", "2"}));
    auto* colour = byTextId<QPushButton>(&dlg, 1046);
    EXPECT_FALSE(colour->isEnabled());
    // The colour button is enabled only while box 1024 is checked.
    byTextId<QCheckBox>(&dlg, 1024)->setChecked(true);
    EXPECT_TRUE(colour->isEnabled());
    dlg.reject();
    EXPECT_EQ(CIni(path).ReadString("layout_set", "txt_type", "absent"), "absent");
}
