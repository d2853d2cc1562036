// plaquet-tool camera list / photo against the fake camera, and without one.
#include "CameraTestSupport.h"

#include "FakeCamera.h"
#include "platform/IniDocument.h"

#include <fstream>
#include <iterator>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <opencv2/imgcodecs.hpp>

using namespace plaquet::test;

namespace {

struct ToolRun {
    int code;
    QByteArray out, err;
};

// Runs plaquet-tool from the build folder with "camera" ahead of the given arguments, waits up to
// 60 s, and returns the exit code with both output streams.
ToolRun tool(const QStringList& args) {
    QProcess p;
    p.start(QString(PLAQUET_BIN_DIR) + "/plaquet-tool", QStringList{"camera"} + args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace

TEST(CameraVerb, ListsAndPhotographsTheFakeCameraOrSaysThereIsNone) {
    if (FakeCamera::binaryPath().empty())
        GTEST_SKIP() << FakeCamera::kBinary << " is not installed (package aravis-tools)";
    if (!std::filesystem::exists(std::string(PLAQUET_BIN_DIR) + "/" + KCS_MODULE_FILE))
        GTEST_SKIP() << KCS_MODULE_FILE << " was not built (no Aravis)";
    auto dir = cameraTempDir("verb");
    // The object holds the machine-wide lock but starts no camera, so the first loop sees no
    // device.
    FakeCamera fake;

    // Both verbs must fail with exit code 1, write nothing to stdout, and print one fixed error
    // line.
    for (const QStringList& args : {QStringList{"list"}, QStringList{"photo", "none.png"}}) {
        ToolRun r = tool(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err, "plaquet-tool: no camera found (GigE Vision or USB3 Vision)\n");
    }

    ASSERT_EQ(fake.start("VERB19"), "");
    ASSERT_EQ(fake.configure(64, 48), "");
    ToolRun list = tool({"list"});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    // The list is a JSON array with one object per camera, holding serial, index and interface.
    const QJsonArray cameras = QJsonDocument::fromJson(list.out).array();
    ASSERT_EQ(cameras.size(), 1);
    EXPECT_EQ(cameras[0]["serial"].toString(), "VERB19");
    EXPECT_EQ(cameras[0]["index"].toInt(), 0);
    EXPECT_EQ(cameras[0]["interface"].toString(), "GigE Vision");

    // With --config the camera library reads "CameraManagerPara.ini" of that
    // folder and writes all its keys back as it unloads (other sections
    // kept); the verb's modes do not stay in it. Nothing is written into the
    // program folder.
    const std::filesystem::path settings = dir / "CameraManagerPara.ini";
    const std::filesystem::path programCopy = std::string(PLAQUET_BIN_DIR) + "/CameraManagerPara.ini";
    std::error_code ec;
    // Records the modification time of any settings file in the program folder, so the test can
    // show the tool did not touch it; a set error code means there was no such file.
    const auto programStamp = std::filesystem::last_write_time(programCopy, ec);
    const bool programHadOne = !ec;
    // Presets exposure 7 and mirror 2 in the chosen folder, plus a foreign section that must
    // survive.
    std::ofstream(settings) << "[Keep]\nx=1\n[CameraPara]\nexposureHIK=7\nmirrorModeHIK=2\n";

    const std::string out = (dir / "photo.png").string();
    // Rotation 1 and exposure 3000 are given for this one photograph only.
    ToolRun photo = tool({"photo", QString::fromStdString(out), "--serial", "VERB19", "--rotate", "1",
                          "--exposure", "3000", "--config", QString::fromStdString(dir.string())});
    const oculon::CameraSettings after = oculon::readCameraSettings(settings.string());
    const auto keep = plaquet::IniDocument::load(settings.string()).value("Keep", "x");
    const auto gain = plaquet::IniDocument::load(settings.string()).value("CameraPara", "gainHIK");
    EXPECT_EQ(after.exposureHIK, 7);
    EXPECT_EQ(after.mirrorModeHIK, 2);
    // The file still holds 7 and 2, and the rotation stays at its default 0: the command-line
    // modes are not saved.
    EXPECT_EQ(after.rotateModeHIK, 0);
    EXPECT_EQ(keep, "1");
    EXPECT_EQ(gain, "0");  // written at unload
    EXPECT_EQ(std::filesystem::exists(programCopy), programHadOne);
    if (programHadOne) {
        EXPECT_EQ(std::filesystem::last_write_time(programCopy, ec), programStamp);
    }
    // The exit code is checked after the file checks, so those checks run even when the photograph
    // failed.
    ASSERT_EQ(photo.code, 0) << photo.err.toStdString();
    const QJsonObject j = QJsonDocument::fromJson(photo.out).object();
    // Rotation 1 swaps the sides: the 64 × 48 camera image comes out 48 wide and 64 high.
    EXPECT_EQ(j["width"].toInt(), 48);
    EXPECT_EQ(j["height"].toInt(), 64);
    cv::Mat image = cv::imread(out, cv::IMREAD_UNCHANGED);
    EXPECT_EQ(image.cols, 48);
    EXPECT_EQ(image.rows, 64);
    EXPECT_DOUBLE_EQ(fake.exposureUs(), 10000);  // put back after the photograph

    // A wrong serial, mirror mode 4, a photo without a file name and an unknown verb must each
    // fail with code 1 and a single error line.
    for (const QStringList& args : {QStringList{"photo", "x.png", "--serial", "OTHER"},
                                    QStringList{"photo", "x.png", "--mirror", "4"},
                                    QStringList{"photo"}, QStringList{"film"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        ToolRun r = tool(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    std::filesystem::remove_all(dir);
}
