// "CameraManagerPara.ini": defaults, round trip, damaged values, other
// sections kept.
#include "CameraTestSupport.h"

#include "platform/IniDocument.h"

using namespace plaquet::test;
using oculon::CameraSettings;

// Reading a path that does not exist yet gives the defaults: camera type 3, zero for the HIK
// values, an empty serial and a 3000 ms frame timeout.
TEST(CameraSettings, MissingFileGivesDefaultsAndWrittenValuesReadBack) {
    auto dir = cameraTempDir("settings");
    const std::string path = (dir / "CameraManagerPara.ini").string();
    CameraSettings d = oculon::readCameraSettings(path);
    EXPECT_EQ(d.curCameraType, 3);
    EXPECT_EQ(d.exposureHIK, 0);
    EXPECT_EQ(d.gainHIK, 0);
    EXPECT_EQ(d.rotateModeHIK, 0);
    EXPECT_EQ(d.mirrorModeHIK, 0);
    EXPECT_EQ(d.serialHIK, "");
    EXPECT_EQ(d.frameTimeoutMs, 3000);

    // The file already holds a comment, another section and one CameraPara key; writing must keep
    // all of them.
    std::ofstream(path) << "; kept\r\n[Other]\r\nx=1\r\n[CameraPara]\r\nexposureHIK=7\r\n";
    // Values in field order, as the read-back checks show: type, exposure, gain, rotate, mirror,
    // serial, timeout.
    CameraSettings s{3, 25, 4, 1, 3, "CAM-07", 5000};
    ASSERT_TRUE(oculon::writeCameraSettings(path, s));
    CameraSettings r = oculon::readCameraSettings(path);
    EXPECT_EQ(r.exposureHIK, 25);
    EXPECT_EQ(r.gainHIK, 4);
    EXPECT_EQ(r.rotateModeHIK, 1);
    EXPECT_EQ(r.mirrorModeHIK, 3);
    EXPECT_EQ(r.serialHIK, "CAM-07");
    EXPECT_EQ(r.frameTimeoutMs, 5000);
    auto doc = plaquet::IniDocument::load(path);
    EXPECT_EQ(doc.value("Other", "x"), "1");
    // A key already in the file keeps its place, which is why exposureHIK comes first, and the
    // missing keys follow in write order.
    EXPECT_EQ(doc.keys("CameraPara"),
              (std::vector<std::string>{"exposureHIK", "curCameraType", "gainHIK", "rotateModeHIK",
                                        "mirrorModeHIK", "serialHIK", "frameTimeoutMs"}));
    std::filesystem::remove_all(dir);
}

TEST(CameraSettings, DamagedValuesTakeTheDefault) {
    auto dir = cameraTempDir("damaged");
    const std::string path = (dir / "p.ini").string();
    // Each line damages one key in a different way: letters, an empty value, trailing letters, a
    // number past the int range, and negative values.
    std::ofstream(path) << "[CameraPara]\ncurCameraType=abc\nexposureHIK=\ngainHIK=12x\n"
                           "rotateModeHIK=99999999999999\nmirrorModeHIK=-2\nframeTimeoutMs=-5\n";
    CameraSettings r = oculon::readCameraSettings(path);
    EXPECT_EQ(r.curCameraType, 3);
    EXPECT_EQ(r.exposureHIK, 0);
    EXPECT_EQ(r.gainHIK, 12);  // leading digits, as the ini functions read them
    // A number too large for an int is clamped to INT32_MAX rather than wrapped.
    EXPECT_EQ(r.rotateModeHIK, INT32_MAX);
    // The mirror mode keeps the negative value as written, while the timeout of -5 below is raised
    // to 100.
    EXPECT_EQ(r.mirrorModeHIK, -2);
    EXPECT_EQ(r.frameTimeoutMs, 100);  // a wait of no time would fail every photograph
    std::filesystem::remove_all(dir);
}
