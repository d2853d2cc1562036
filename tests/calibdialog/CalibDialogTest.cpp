// The calibration library: cross positions, the check of the numbered marks,
// its settings file, the exports, the dialog's commands, the image view and
// the number dialog.
#include "CalibDialogSupport.h"

#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/CSetIndexDlg.h"
#include "calibdialog/CViewDlg.h"
#include "calibdialog/NinePointPoints.h"
#include "libs/langini/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

using namespace plaquet::test;

namespace {

// Marks as the view holds them (y upwards) for a grid in a w x h image:
// columns c0 + j * dc, rows from the top r0 + i * dr, numbered 1 to 9.
std::vector<CalibPoint> viewMarks(int h, double c0, double r0, double dc, double dr) {
    std::vector<CalibPoint> pts;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts.push_back({3 * i + j, c0 + j * dc, h - (r0 + i * dr)});
    return pts;
}

}  // namespace

TEST(CrossGrid, PositionsInCuttingOrder) {
    auto g = garrow::crossGrid(3000, 1600, 100);
    ASSERT_TRUE(g);
    const double expected[18] = {100,  1500, 1500, 1500, 2900, 1500, 2900, 800, 1500,
                                 800,  100,  800,  100,  100,  1500, 100,  2900, 100};
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ(g->points[i], expected[i]) << i;
    EXPECT_EQ(g->stepXMm, 1400);
    EXPECT_EQ(g->stepYMm, 700);
    EXPECT_EQ(g->originXMm, 100);
    EXPECT_EQ(g->originYMm, 100);
    EXPECT_FALSE(garrow::crossGrid(0, 0, 100));
    EXPECT_FALSE(garrow::crossGrid(3000, 9.9, 100));
}

TEST(ValidateMarks, NineInsideInGridOrder) {
    const int w = 1200, h = 900;
    auto good = viewMarks(h, 100.7, 200.2, 500, 300);
    auto eight = good;
    eight.pop_back();
    auto onBorder = good;
    onBorder[0].x = 0;
    auto onTopBorder = good;
    onTopBorder[8].y = h;  // y = h is row 0: on the border
    auto rightToLeft = good;
    std::swap(rightToLeft[0].number, rightToLeft[2].number);
    struct Case {
        const char* name;
        std::vector<CalibPoint> pts;
        int expected;
    } cases[] = {
        {"nine in grid order", good, 1},
        {"eight points", eight, -1},
        {"a point at x = 0", onBorder, -1},
        {"a point at y = h", onTopBorder, -1},
        {"top row numbered right to left", rightToLeft, -2},
    };
    for (auto& c : cases)
        EXPECT_EQ(garrow::validateMarks(c.pts, w, h), c.expected) << c.name;
    // Converted to (column, row from the top), truncated.
    ASSERT_EQ(garrow::validateMarks(good, w, h), 1);
    EXPECT_EQ(good[0].x, 100);
    EXPECT_EQ(good[0].y, 200);  // 900 - 699.8 = 200.2
    EXPECT_EQ(good[8].y, 800);
}

TEST_F(CalibDialogTest, MarginFileIsCreatedAndKept) {
    // Written at the first use of the library, not when it starts.
    const langini::IniFile cfg(dir.file("NinePointCalibCfg.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("NinePointCalibCfg.ini")));
    Dll_Calib_NinePointCalibUI_InitCalibrate();
    EXPECT_EQ(cfg.ReadDouble("NinePointCalib_Param", "dGridMarginWidth", -1), 100);
    EXPECT_EQ(garrow::module().gridMarginMm, 100);
    cfg.WriteDouble("NinePointCalib_Param", "dGridMarginWidth", 50);
    garrow::restartIn(dir.path());
    EXPECT_EQ(garrow::module().gridMarginMm, 50);
    EXPECT_EQ(cfg.ReadDouble("NinePointCalib_Param", "dGridMarginWidth", -1), 50);
}

TEST_F(CalibDialogTest, ExportsStateAndOneDialog) {
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_UnInitCalibrate(), 1);
    EXPECT_FALSE(Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk());
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_GetCurCalibImage(), -1);
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_InitCalibrate(), -2);  // no parameter file yet
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_UnInitCalibrate(), 2);
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_UnInitCalibrate(), 1);

    EXPECT_EQ(Dll_Calib_NinePointCalibUI_CreateModalDlg(), 1);
    CNinePointCalibDlg* first = garrow::module().dialog;
    ASSERT_TRUE(first);
    first->findChild<QPushButton*>("7006")->click();  // Exit hides
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_CreateModalDlg(), 1);
    EXPECT_EQ(garrow::module().dialog, first);
    EXPECT_TRUE(first->isVisible());
    int dialogs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        dialogs += qobject_cast<CNinePointCalibDlg*>(w) != nullptr;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(first->findChild<QPushButton*>("7003")->isHidden());
    EXPECT_TRUE(first->findChild<QPushButton*>("7005")->isHidden());
}

TEST_F(CalibDialogTest, CutCrossNeedsTheMachineRange) {
    CNinePointCalibDlg dlg;
    dlg.cutCross();
    EXPECT_EQ(messages, std::vector<std::string>{"机器幅面不正确!"});
    EXPECT_TRUE(receiver.crosses.empty());
    EXPECT_FALSE(dlg.crossesCut());

    Dll_Calib_NinePointCalibUI_SetMacRange(3000, 1600);
    dlg.cutCross();
    ASSERT_EQ(receiver.crosses.size(), 1u);
    EXPECT_EQ(receiver.crosses[0][0], 100);
    EXPECT_EQ(receiver.crosses[0][1], 1500);
    EXPECT_EQ(receiver.crosses[0][17], 100);
    EXPECT_TRUE(dlg.crossesCut());

    Dll_Calib_NinePointCalibUI_SetWin(nullptr);  // no main window: nothing is sent
    dlg.cutCross();
    EXPECT_EQ(receiver.crosses.size(), 1u);
}

TEST_F(CalibDialogTest, CommandsRefuseWhatIsMissing) {
    CNinePointCalibDlg dlg;
    messages.clear();
    dlg.calibrate();
    dlg.getImage();  // no camera and no "Image_Read.jpg"
    Dll_Calib_NinePointCalibUI_SetMacRange(3000, 1600);
    dlg.cutCross();
    dlg.calibrate();
    EXPECT_EQ(messages, (std::vector<std::string>{"40108", "40105", "40109"}));
    EXPECT_FALSE(garrow::module().captured.valid);

    // With a photograph but marks that are not nine in grid order.
    cv::Mat photo(900, 1200, CV_8UC3, cv::Scalar(40, 80, 120));
    ASSERT_TRUE(cv::imwrite(dir.file("Image_Read.jpg"), photo));
    messages.clear();
    dlg.getImage();
    ASSERT_TRUE(messages.empty()) << messages[0];
    EXPECT_TRUE(garrow::module().captured.valid);
    EXPECT_TRUE(dlg.view()->pictureLoaded());
    dlg.calibrate();
    EXPECT_EQ(messages, std::vector<std::string>{"40118"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("Calib_CalibLib.ini")));

    // Calibrated, but the substitute photograph is gone: the service says -2,
    // and the operator is told (the camera layer gives no reason here); a
    // photograph of another size than the calibrated ones cannot be
    // rectified, and that is said too. Nothing reaches the main window.
    garrow::module().handler->CalibrateNinePoint(
        garrow::module().paramFile, viewMarks(0, 100, 100, 500, 300), 1200, 900, 1400, 700, 100, 100);
    ASSERT_EQ(Dll_Calib_NinePointCalibUI_InitCalibrate(), 1);
    std::filesystem::remove(dir.file("Image_Read.jpg"));
    messages.clear();
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_GetCurCalibImage(), -2);
    EXPECT_EQ(messages, std::vector<std::string>{"40105"});
    ASSERT_TRUE(cv::imwrite(dir.file("Image_Read.jpg"), cv::Mat(900, 1199, CV_8UC3, cv::Scalar::all(9))));
    messages.clear();
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_GetCurCalibImage(), -4);
    EXPECT_EQ(messages, std::vector<std::string>{"40122"});
    EXPECT_TRUE(receiver.images.empty());
}

TEST_F(CalibDialogTest, ViewFitMarksAndNumbers) {
    // 2448 x 2048 in an 800 x 600 client: the height decides.
    garrow::ViewMapping map;
    map.imageWidth = 2448;
    map.imageHeight = 2048;
    map.clientWidth = 800;
    map.clientHeight = 600;
    map.fit();
    EXPECT_DOUBLE_EQ(map.scale, 2048.0 / 600);
    EXPECT_DOUBLE_EQ(map.offsetY, 0);
    EXPECT_LT(map.offsetX, 0);
    EXPECT_NEAR(map.screenX(map.imageWidth / 2), 400, 1);
    map.zoom(200, 150, true);  // the point under the cursor stays
    EXPECT_NEAR(map.imageX(200), (200 * 2048.0 / 600) + (2448 - 800 * 2048.0 / 600) / 2, 1e-9);
    EXPECT_EQ(garrow::ViewMapping{}.markHalfArm(), 11);  // 900 x 0.0125, truncated

    // A 1200 x 900 picture shown 1:1 (client 1200 x 900).
    cv::Mat photo(900, 1200, CV_8UC3, cv::Scalar::all(128));
    ASSERT_TRUE(cv::imwrite(dir.file("p.bmp"), photo));
    CViewDlg view;
    view.resize(1200, 900);
    view.loadPicture(dir.file("p.bmp"));
    ASSERT_TRUE(view.pictureLoaded());
    view.grab();  // paints: the fit
    std::vector<std::optional<int>> answers;
    std::vector<std::vector<CViewDlg::Mark>> asked;
    CViewDlg::askNumber = [&](CViewDlg& v) {
        asked.push_back(v.marks());
        if (answers.empty())
            return std::optional<int>();
        auto a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    auto click = [&](int x, int y) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(x, y));
        view.grab();
        QApplication::processEvents();
    };
    answers = {1, std::nullopt, std::nullopt};
    click(100, 800);  // image (100, 100)
    ASSERT_EQ(view.marks().size(), 1u);
    EXPECT_EQ(view.marks()[0].number, 1);
    EXPECT_NEAR(view.marks()[0].x, 100, 1e-9);
    EXPECT_NEAR(view.marks()[0].y, 100, 1e-9);
    click(400, 800);  // cancelled: the new mark goes again
    EXPECT_EQ(view.marks().size(), 1u);
    click(111, 800);  // 11 px away is outside the hit radius: a new mark, cancelled
    EXPECT_EQ(view.marks().size(), 1u);
    click(107, 792);  // within it (10.6 px): removes the mark, asks nothing
    EXPECT_TRUE(view.marks().empty());
    EXPECT_EQ(asked.size(), 3u);

    for (int k = 0; k < 9; ++k)
        answers.push_back(k + 1);
    for (int k = 0; k < 9; ++k)
        click(100 + 100 * k, 100);
    ASSERT_EQ(view.marks().size(), 9u);
    click(600, 600);  // a tenth mark is refused
    EXPECT_EQ(view.marks().size(), 9u);
    EXPECT_EQ(asked.size(), 12u);
    EXPECT_EQ(asked.back().size(), 9u);  // the ninth mark's question saw all nine
    view.loadPicture(dir.file("p.bmp"));  // a new picture clears the marks
    EXPECT_TRUE(view.marks().empty());
    view.loadPicture(dir.file("missing.bmp"));
    EXPECT_FALSE(view.pictureLoaded());
    EXPECT_TRUE(view.picturePath().empty());
    CViewDlg::askNumber = nullptr;
}

TEST_F(CalibDialogTest, NumberDialogOffersTheNextAndRefusesDuplicates) {
    std::vector<CViewDlg::Mark> marks{{3, 1, 1}, {1, 2, 2}, {-1, 3, 3}};
    CSetIndexDlg dlg(marks);
    EXPECT_EQ(dlg.list()->currentText(), "4");
    EXPECT_EQ(dlg.list()->count(), 9);
    dlg.list()->setCurrentIndex(2);  // "3" is taken
    dlg.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(messages, std::vector<std::string>{"序号已经存在!"});
    EXPECT_EQ(dlg.result(), 0);  // still open
    dlg.list()->setCurrentIndex(4);
    dlg.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.number(), 5);
    CSetIndexDlg none({{-1, 1, 1}});
    EXPECT_EQ(none.list()->currentText(), "1");
}
