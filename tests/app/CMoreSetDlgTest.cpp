// Settings dialog: OK, Cancel and the calibrate button.
#include "app/CMoreSetDlg.h"
#include "settings/CIni.h"

#include "../WidgetFind.h"
#include "../platform/TempDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace plaquet;
using test::byControlId;
using test::byTextId;

namespace {
// The ini starts with layout_dis = 2. TearDown resets the static calibration hook so it does not
// carry into later tests.
struct MoreSetFixture : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.write("layout_cfg.ini", "[layout_set]\nlayout_dis=2.000000\n");
    Settings settings;
    void SetUp() override { settings.load(path); }
    void TearDown() override { CMoreSetDlg::runCalibration = nullptr; }
};
} // namespace

// In the first block, Cancel must leave both Settings and the file as loaded. OK must then write
// the typed values: the test expects −1 to come back as 0.500000, and show_grid to be saved as 1
// in both the file and Settings.
TEST_F(MoreSetFixture, OkStoresTheTypedValuesAndCancelNothing) {
    {
        CMoreSetDlg dlg(settings, path);
        EXPECT_EQ(byControlId<QLineEdit>(&dlg, 1002)->text(), "2.0");
        byControlId<QLineEdit>(&dlg, 1002)->setText("-1");
        byTextId<QCheckBox>(&dlg, 1084)->setChecked(true);
        dlg.reject();
    }
    EXPECT_DOUBLE_EQ(settings.layout_dis, 2.0);
    EXPECT_EQ(CIni(path).ReadString("layout_set", "show_grid", "absent"), "absent");

    CMoreSetDlg dlg(settings, path);
    byControlId<QLineEdit>(&dlg, 1002)->setText("-1");
    byTextId<QCheckBox>(&dlg, 1084)->setChecked(true);
    byTextId<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(CIni(path).ReadString("layout_set", "layout_dis"), "0.500000");
    EXPECT_EQ(CIni(path).ReadString("layout_set", "show_grid"), "1");
    EXPECT_EQ(settings.show_grid, 1);
}

// The calibrate button is enabled only once the camera box is checked. Calibrating runs the hook
// and closes the dialog as rejected. use_camera = 1 is kept in Settings and the file, while the
// typed layout_dis of 9 is dropped.
TEST_F(MoreSetFixture, CalibrateSwitchesTheCameraOnAndDropsTheOtherChanges) {
    CMoreSetDlg dlg(settings, path);
    dlg.show();
    auto* calibrate = byTextId<QPushButton>(&dlg, 1086);
    auto* camera = byTextId<QCheckBox>(&dlg, 1099);
    EXPECT_FALSE(calibrate->isEnabled());
    camera->setChecked(true);
    EXPECT_TRUE(calibrate->isEnabled());
    EXPECT_TRUE(dlg.isVisible());

    bool ran = false;
    CMoreSetDlg::runCalibration = [&](QWidget*) { return ran = true; };
    byControlId<QLineEdit>(&dlg, 1002)->setText("9");
    calibrate->click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dlg.calibrationRequested());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(settings.use_camera, 1);
    EXPECT_DOUBLE_EQ(settings.layout_dis, 2.0);
    CIni ini(path);
    EXPECT_EQ(ini.ReadString("layout_set", "use_camera"), "1");
    EXPECT_EQ(ini.ReadString("layout_set", "layout_dis"), "2.000000");
}
