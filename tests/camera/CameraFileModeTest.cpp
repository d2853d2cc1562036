// The manager without a camera: without the camera layer module, with the
// layer but no device, invalid camera numbers, and photographs from files.
#include "CameraTestSupport.h"

#include "FakeCamera.h"
#include "camera/KivVisionCameraManager.h"
#include "camera/VisionCameraHIK.h"
#include "camera/ui/CDialogCameraHIK.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>

using namespace plaquet::test;

namespace {

// Checks for the camera layer module in the build's program folder; tests that need the real layer
// skip when it is absent.
bool cameraLayerBuilt() {
    return std::filesystem::exists(std::string(PLAQUET_BIN_DIR) + "/" + KCS_MODULE_FILE);
}

// Asks the manager for the image size, then copies the photograph into a vector of width × height
// × channels bytes. The sizes start at -1, so a GetImageSize that writes nothing shows up as -1.
// The vector holds at least one byte, so data() is usable even for an empty photograph. It is
// filled with 0xEE, so bytes the manager leaves unwritten do not match the expected pixels.
std::vector<uint8_t> buffer(Oculon* m, int camera, int& w, int& h, int& c) {
    w = h = c = -1;
    m->GetImageSize(camera, w, h, c);
    std::vector<uint8_t> out(static_cast<size_t>(std::max(w * h * c, 1)), 0xEE);
    EXPECT_EQ(m->GetImageBuffer(camera, out.data()), 0);
    return out;
}

// The image as the camera stores photographs: rows bottom first.
std::vector<uint8_t> bottomFirst(const cv::Mat& image) {
    cv::Mat flipped;
    // Flip code 0 reverses the row order: in a 48-row image, row 47 becomes row 0.
    cv::flip(image, flipped, 0);
    // Copies all total() × elemSize() bytes of the flipped matrix, for example 64 × 48 × 3 = 9216
    // bytes.
    return {flipped.data, flipped.data + flipped.total() * flipped.elemSize()};
}

}  // namespace

TEST_F(CameraTest, WithoutTheCameraLayerTheCameraWorksOnFiles) {
    useCameraLayer(false);
    ASSERT_TRUE(newManager()->Initialization());
    EXPECT_EQ(messages, (std::vector<std::string>{"Camera library missing", "Camera not connected"}));
    EXPECT_EQ(oculon::cameraSdk(), nullptr);
    ASSERT_EQ(manager->GetCameraCount(), 1);
    EXPECT_FALSE(manager->DetectCameraIsConnect(0));  // nothing read yet
    // Nothing has been read yet, so there is no photograph, and GetImageBuffer must answer -1.
    EXPECT_EQ(manager->GetImageBuffer(0, nullptr), -1);

    // The calibration's fallback: the photograph from "Image_Read.jpg".
    cv::Mat image(48, 64, CV_8UC3);
    // Random pixels make row order and channel order matter; a uniform image would match under any
    // flip.
    cv::randu(image, 0, 255);
    const auto jpg = dir / "Image_Read.jpg";
    ASSERT_TRUE(cv::imwrite(jpg.string(), image));
    EXPECT_EQ(manager->ReadImage(0, jpg.wstring(), 0), 0);  // the mode is always 1
    EXPECT_TRUE(manager->DetectCameraIsConnect(0));
    int w, h, c;
    auto pixels = buffer(manager, 0, w, h, c);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(c, 3);
    // The buffer is compared with the JPEG as read back rather than with the random source,
    // because JPEG is lossy.
    EXPECT_EQ(pixels, bottomFirst(cv::imread(jpg.string(), cv::IMREAD_UNCHANGED)));

    // Saved and read again: same pixels (a lossless format), same row order.
    const auto png = dir / "saved.png";
    // Saving to PNG and reading the file back must give the same bytes in the same bottom-first
    // order, so SaveImage and ReadImage treat rows consistently.
    EXPECT_EQ(manager->SaveImage(0, png.wstring()), 0);
    EXPECT_EQ(manager->ReadImage(0, png.wstring(), 1), 0);
    EXPECT_EQ(buffer(manager, 0, w, h, c), pixels);

    // The camera parameter dialog still opens for the file-mode camera.
    int shown = 0;
    // The stub counts its calls and returns 0, so the test checks that the dialog is opened
    // without a real dialog blocking the run.
    CDialogCameraHIK::runModal() = [&](CDialogCameraHIK&) { return ++shown, 0; };
    EXPECT_EQ(manager->CameraParaSetting(0), 0);
    EXPECT_EQ(shown, 1);
    // Puts the real exec back so later tests get the real dialog.
    CDialogCameraHIK::runModal() = [](CDialogCameraHIK& d) { return d.exec(); };
}

TEST_F(CameraTest, ImageFilesGiveTheirChannelsAndMissingFilesAnEmptyPhotograph) {
    useCameraLayer(false);
    ASSERT_TRUE(newManager()->Initialization());
    int w, h, c;

    cv::Mat rgba(5, 7, CV_8UC4, cv::Scalar(10, 20, 30, 40));
    // A distinct corner pixel on a uniform background, so a missing row flip or a channel reorder
    // changes the bytes.
    rgba.at<cv::Vec4b>(0, 0) = cv::Vec4b(1, 2, 3, 4);
    ASSERT_TRUE(cv::imwrite((dir / "rgba.png").string(), rgba));
    manager->ReadImage(0, (dir / "rgba.png").wstring(), 1);
    auto pixels = buffer(manager, 0, w, h, c);
    // Four channels stay four: the alpha channel is kept.
    EXPECT_EQ(std::make_tuple(w, h, c), std::make_tuple(7, 5, 4));
    EXPECT_EQ(pixels, bottomFirst(rgba));

    cv::Mat grey16(3, 4, CV_16UC1, cv::Scalar(0x1234));
    ASSERT_TRUE(cv::imwrite((dir / "grey16.png").string(), grey16));
    manager->ReadImage(0, (dir / "grey16.png").wstring(), 1);
    pixels = buffer(manager, 0, w, h, c);
    EXPECT_EQ(std::make_tuple(w, h, c), std::make_tuple(4, 3, 1));
    // Each 16-bit value 0x1234 reaches the buffer as the single byte 0x12, one byte per pixel: 4 ×
    // 3 = 12 bytes.
    EXPECT_EQ(pixels, std::vector<uint8_t>(12, 0x12));

    // Missing and damaged files: 0, and an empty photograph of width 0.
    std::ofstream(dir / "broken.png") << "\x89PNG\r\n\x1a\n not really";
    // A missing file and a file with a PNG signature followed by garbage are treated alike.
    for (const char* name : {"missing.jpg", "broken.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(manager->ReadImage(0, (dir / name).wstring(), 1), 0);
        manager->GetImageSize(0, w, h, c);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        // Saving an empty photograph still returns 0 but must create no file.
        EXPECT_EQ(manager->SaveImage(0, (dir / "empty.png").wstring()), 0);
        EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    }
}

TEST_F(CameraTest, InvalidCameraNumbersAreRefused) {
    useCameraLayer(false);
    // The concrete manager type gives access to GetCamera, SaveImageFile, WaitAllImageOver and the
    // stop time.
    auto* m = static_cast<KivVisionCameraManager*>(newManager());
    ASSERT_TRUE(m->Initialization());
    ASSERT_EQ(m->GetCameraCount(), 1);
    uint8_t byte = 0;
    // -1 is below the range, 1 is the first number past the single camera, and 1000 is far past
    // it.
    for (int camera : {-1, 1, 1000}) {
        SCOPED_TRACE(camera);
        // Sentinel values: GetImageSize must leave them untouched for a refused camera number.
        int w = 11, h = 12, c = 13;
        m->GetImageSize(camera, w, h, c);
        EXPECT_EQ(std::make_tuple(w, h, c), std::make_tuple(11, 12, 13));
        EXPECT_EQ(m->Photographed(camera), -1);
        EXPECT_EQ(m->GetImageBuffer(camera, &byte), -1);
        EXPECT_EQ(m->GetImageBufferDisplay(camera, &byte), -1);
        EXPECT_EQ(m->CameraParaSetting(camera), -1);
        EXPECT_EQ(m->SaveImage(camera, (dir / "x.png").wstring()), -1);
        EXPECT_EQ(m->ReadImage(camera, (dir / "x.png").wstring(), 1), -1);
        EXPECT_FALSE(m->DetectCameraIsConnect(camera));
        EXPECT_EQ(m->GetCamera(camera), nullptr);
        EXPECT_EQ(m->SaveImageFile(camera, (dir / "x.png").c_str()), -1);
    }
    // Camera 0 is valid, yet an empty or null file name is refused with -1.
    EXPECT_EQ(m->SaveImageFile(0, ""), -1);
    EXPECT_EQ(m->SaveImageFile(0, nullptr), -1);
    EXPECT_NE(m->GetCamera(0), nullptr);
    // Type 3 is the same value as the default curCameraType of the settings.
    EXPECT_EQ(m->GetCamera(0)->GetCameraType(), 3);
    EXPECT_EQ(m->GetCamera(0)->GetName(), "HIK");
    EXPECT_EQ(m->WaitAllImageOver({"a", "b", "c"}), 0);
    // The stop time starts at 200, and SetStopTime replaces it.
    EXPECT_EQ(m->GetStopTime(), 200);
    m->SetStopTime(50);
    EXPECT_EQ(m->GetStopTime(), 50);
}

TEST_F(CameraTest, WithTheLayerButNoDeviceOnlyTheConnectionMessageShows) {
    if (!cameraLayerBuilt()) GTEST_SKIP() << KCS_MODULE_FILE << " was not built (no Aravis)";
    FakeCamera noCamera;  // holds the machine-wide lock: no fake camera runs
    useCameraLayer(true);
    ASSERT_TRUE(newManager()->Initialization());
    // With the layer loaded, only the connection message appears, while the run without a layer
    // also reported the missing library.
    EXPECT_NE(oculon::cameraSdk(), nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{"Camera not connected"});
    EXPECT_EQ(manager->GetCameraCount(), 1);
    EXPECT_FALSE(manager->DetectCameraIsConnect(0));
    EXPECT_EQ(manager->Photographed(0), -1);  // no listed device
    EXPECT_EQ(manager->Photographed(1), -1);
}

TEST_F(CameraTest, LanguageTextsFallBackToTheirIds) {
    // Id 10006 has a text in the test language file. Id 10003 has none there, so its number is
    // returned as text.
    EXPECT_EQ(oculon::cameraText(10006), "Camera library missing");
    EXPECT_EQ(oculon::cameraText(10003), "10003");
    OculonSetLanAndSetFile("ab");  // too short: ignored
    OculonSetLanAndSetFile(nullptr);
    // Neither the short name nor the null name replaced the loaded language file, so 10007 still
    // resolves.
    EXPECT_EQ(oculon::cameraText(10007), "Camera not connected");
}
