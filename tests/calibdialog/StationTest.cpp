// The calibration station as installed: a program folder it may not write,
// hand-edited settings and calibration files, and a camera that hangs while
// the window must keep painting.
#include "CalibDialogSupport.h"

#include "TablePhoto.h"
#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/CViewDlg.h"
#include "camera/Oculon.h"
#include "libs/langini/IniFile.h"

#include "../camera/FakeCamera.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>

using namespace plaquet;
using namespace plaquet::test;
namespace fs = std::filesystem;

namespace {

std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Clicks the nine crosses of the synthetic photograph (to the pixel, on a
// view showing it 1:1) and numbers them row by row from the top left.
void clickCrosses(CViewDlg* view, double W, double H, double margin) {
    const auto table = companion::tableView(W, H);
    view->resize(table.widthPx, table.heightPx);
    view->grab();
    int next = 0;
    CViewDlg::askNumber = [&](CViewDlg&) { return std::optional<int>(++next); };
    for (double y : {margin, H / 2, H - margin})
        for (double x : {margin, W / 2, W - margin}) {
            const cv::Point2d p = table.pixel(x, y);
            QTest::mouseClick(view, Qt::LeftButton, {},
                              QPoint(int(std::lround(p.x)), int(std::lround(p.y))));
            view->grab();
            QApplication::processEvents();
        }
    CViewDlg::askNumber = nullptr;
}

}  // namespace

// An installed program: its folder holds the substitute photograph but may
// not be written. Calibrating, the photograph service and the test path all
// write into the configuration folder, and the program folder stays as it was.
TEST_F(CalibDialogTest, ReadOnlyProgramFolderCalibratesIntoTheConfigFolder) {
    const std::string program = dir.file("program"), config = dir.file("config");
    fs::create_directories(program);
    const double W = 3000, H = 1600, m = 100;
    std::vector<cv::Point2d> crosses;
    for (double y : {m, H / 2, H - m})
        for (double x : {m, W / 2, W - m})
            crosses.emplace_back(x, y);
    ASSERT_EQ(companion::writeTablePhoto(program + "/Image_Read.jpg", crosses), "");
    const std::set<std::string> before = listing(program);
    ASSERT_EQ(chmod(program.c_str(), 0555), 0);
    struct Writable {
        std::string path;
        ~Writable() { chmod(path.c_str(), 0755); }
    } restore{program};
    if (geteuid() != 0) {  // root writes anywhere: then the listing below is the check
        ASSERT_NE(access(program.c_str(), W_OK), 0);
    }

    garrow::restartIn(program, config);
    Dll_Calib_NinePointCalibUI_SetMacRange(W, H);
    CNinePointCalibDlg dlg;
    dlg.cutCross();
    dlg.getImage();
    ASSERT_TRUE(messages.empty()) << messages[0];
    ASSERT_TRUE(dlg.view()->pictureLoaded());
    clickCrosses(dlg.view(), W, H, garrow::module().gridMarginMm);
    dlg.calibrate();
    ASSERT_EQ(messages, std::vector<std::string>{"40111"});
    ASSERT_TRUE(Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk());
    ASSERT_EQ(Dll_Calib_NinePointCalibUI_GetCurCalibImage(), 1);
    ASSERT_EQ(receiver.images.size(), 1u);
    EXPECT_EQ(receiver.images[0].path, config + "/Image_CalibAfter.bmp");
    dlg.testCalibrate();
    EXPECT_EQ(messages.size(), 1u);

    for (const char* name : {"Calib_CalibLib.ini", "NinePointCalibCfg.ini", "Image_Save.bmp",
                             "Image_CalibBefore.jpg", "Image_CalibAfter.bmp",
                             "Image_CalibAfter.jpg", "MyDLL01_API_Write.jpg"})
        EXPECT_TRUE(fs::exists(config + "/" + name)) << name;
    EXPECT_EQ(listing(program), before);

    // Loading again reads the configuration folder's calibration.
    garrow::module().handler->LoadCalibParam("");
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_InitCalibrate(), 1);
}

// Files found only beside the program are read from there; a change writes
// the configuration folder's copy, keeping what else the file held.
TEST_F(CalibDialogTest, ProgramFolderFilesAreReadUntilTheConfigFolderHasThem) {
    const std::string program = dir.file("program"), config = dir.file("config");
    fs::create_directories(program);
    std::ofstream(program + "/NinePointCalibCfg.ini") << "; site notes\n[NinePointCalib_Param]\ndGridMarginWidth=80\n";
    garrow::restartIn(program, config);
    EXPECT_EQ(garrow::module().gridMarginMm, 80);
    EXPECT_FALSE(fs::exists(config + "/NinePointCalibCfg.ini"));  // nothing to change

    std::ofstream(program + "/NinePointCalibCfg.ini") << "; site notes\n[NinePointCalib_Param]\n";
    garrow::restartIn(program, config);
    EXPECT_EQ(garrow::module().gridMarginMm, 100);
    Dll_Calib_NinePointCalibUI_InitCalibrate();  // the first use writes the key
    std::ifstream copied(config + "/NinePointCalibCfg.ini");
    const std::string text((std::istreambuf_iterator<char>(copied)), {});
    EXPECT_NE(text.find("; site notes"), std::string::npos);
    EXPECT_NE(text.find("dGridMarginWidth=100"), std::string::npos);
}

// A margin edited by hand that cannot place nine crosses on the table sends
// nothing to the cutter and says why.
TEST_F(CalibDialogTest, UnusableMarginsAreRefusedWithAMessage) {
    for (const char* margin : {"nan", "-50", "800", "2000", "1e308", "inf"}) {
        SCOPED_TRACE(margin);
        dir.write("NinePointCalibCfg.ini",
                  std::string("[NinePointCalib_Param]\ndGridMarginWidth=") + margin + "\n");
        garrow::restartIn(dir.path());
        Dll_Calib_NinePointCalibUI_SetMacRange(3000, 1600);
        messages.clear();
        CNinePointCalibDlg dlg;
        dlg.cutCross();
        EXPECT_EQ(messages, std::vector<std::string>{"40119"});
        EXPECT_FALSE(dlg.crossesCut());
        EXPECT_TRUE(receiver.crosses.empty());
    }
}

// A calibration file with values that cannot be used loads as "not
// calibrated" and says so once.
TEST_F(CalibDialogTest, ADamagedCalibrationFileIsNamed) {
    dir.write("Calib_CalibLib.ini",
              "[Calib_Param_Proj]\nnWidth=1200\nnHeight=900\ndScalePixToMmX=nan\nnCalPtCount=9\n");
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_InitCalibrate(), -4);
    EXPECT_EQ(messages, std::vector<std::string>{"40121"});
    EXPECT_FALSE(Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk());
}

// A camera that hangs while "Get Image" waits for it: the window's event
// loop keeps running (a timer probe measures the longest gap), the operator
// gets the reason and no picture, and the camera use ends at once.
TEST_F(CalibDialogTest, TheWindowKeepsPaintingWhileTheCameraHangs) {
    if (FakeCamera::binaryPath().empty())
        GTEST_SKIP() << FakeCamera::kBinary << " is not installed (package aravis-tools)";
    if (!fs::exists(std::string(PLAQUET_BIN_DIR) + "/" + KCS_MODULE_FILE))
        GTEST_SKIP() << KCS_MODULE_FILE << " was not built (no Aravis)";
    FakeCamera fake;
    ASSERT_EQ(fake.start("PLQ0031"), "");
    ASSERT_EQ(fake.configure(64, 48), "");
    oculon::releaseCameraSdk();
    oculon::setCameraSdkPath({});
    oculon::cameraSettings() = {};
    oculon::cameraSettings().frameTimeoutMs = 1000;
    CNinePointCalibDlg dlg;  // opens the camera
    dlg.show();
    dlg.getImage();
    ASSERT_TRUE(messages.empty()) << messages[0];
    ASSERT_TRUE(dlg.view()->pictureLoaded());

    fake.freeze(true);
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    probe.start(5);
    clock.start();
    dlg.getImage();
    const qint64 waited = clock.elapsed();
    probe.stop();
    std::printf("Get Image on a frozen camera: %lld ms, longest event-loop stall %lld ms\n",
                static_cast<long long>(waited), static_cast<long long>(longest));
    EXPECT_GT(waited, 900);  // it did wait for the camera
    EXPECT_LT(longest, 500);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(dlg.view()->pictureLoaded());  // never an old or black picture

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Dll_Calib_NinePointCalibUI_UnInitCalibrate(), 2);
    const auto closeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(closeMs, 1000);
    fake.freeze(false);
    oculon::cameraSettings() = {};
}
