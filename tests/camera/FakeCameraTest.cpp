// The manager against Aravis's fake GigE Vision camera on 127.0.0.1: a real
// process and a real GigE Vision conversation.
#include "CameraTestSupport.h"

#include "FakeCamera.h"
#include "camera/KivVisionCameraManager.h"
#include "camera/VisionCameraHIK.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace plaquet::test;

namespace {

// The fake camera's Mono8 image is a ramp: pixel (x, y) = x + y + frame
// number, modulo 255. A photograph (BGR, rows bottom first) is checked to be
// that ramp seen through the expected steps along its rows and columns.
::testing::AssertionResult isRamp(const std::vector<uint8_t>& photo, int w, int h, int stepX,
                                  int stepY) {
    auto at = [&](int row, int col, int c) {  // rows counted from the top
        return photo[(static_cast<size_t>(h - 1 - row) * w + col) * 3 + c];
    };
    const int origin = at(0, 0, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const int step = stepX * col + stepY * row;
            const uint8_t want = static_cast<uint8_t>(((origin + step) % 255 + 255) % 255);
            for (int c = 0; c < 3; ++c)
                if (at(row, col, c) != want)
                    return ::testing::AssertionFailure()
                           << "pixel row " << row << " column " << col << " channel " << c
                           << " is " << int(at(row, col, c)) << ", expected " << int(want);
        }
    return ::testing::AssertionSuccess();
}

class FakeCameraTest : public CameraTest {
protected:
    void SetUp() override {
        if (FakeCamera::binaryPath().empty())
            GTEST_SKIP() << FakeCamera::kBinary << " is not installed (package aravis-tools)";
        if (!std::filesystem::exists(std::string(PLAQUET_BIN_DIR) + "/" + KCS_MODULE_FILE))
            GTEST_SKIP() << KCS_MODULE_FILE << " was not built (no Aravis)";
        CameraTest::SetUp();
        useCameraLayer(true);
        framesAtStart = VisionCameraHIK::FramesCopied();
        fake = std::make_unique<FakeCamera>();
        ASSERT_EQ(fake->start("PLQ0019"), "");
    }
    void TearDown() override {
        CameraTest::TearDown();  // closes the camera before its peer goes
        fake.reset();
    }
    std::vector<uint8_t> photograph(int& w, int& h, int& c) {
        EXPECT_EQ(manager->Photographed(0), 0);
        manager->GetImageSize(0, w, h, c);
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * c);
        EXPECT_EQ(manager->GetImageBuffer(0, out.data()), 0);
        return out;
    }
    // The stream's first frame since the test began, or the first after
    // `before` frames (the count is process-wide): a loaded machine may take
    // longer to start a stream than a photograph waits.
    ::testing::AssertionResult framesArrive() { return framesArrive(framesAtStart); }
    static ::testing::AssertionResult framesArrive(uint64_t before) {
        for (int i = 0; i < 100 && VisionCameraHIK::FramesCopied() <= before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (VisionCameraHIK::FramesCopied() > before) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no frame in 10 s; " << VisionCameraHIK::FramesDropped()
               << " dropped by the manager (the camera layer logs its own drops)";
    }
    VisionCameraHIK* camera() {
        return static_cast<VisionCameraHIK*>(static_cast<KivVisionCameraManager*>(manager)->GetCamera(0));
    }

    std::unique_ptr<FakeCamera> fake;
    uint64_t framesAtStart = 0;
};

}  // namespace

TEST_F(FakeCameraTest, PhotographsFollowRotationAndMirrorModes) {
    ASSERT_EQ(fake->configure(64, 48), "");
    ASSERT_TRUE(newManager()->Initialization());
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(manager->GetCameraCount(), 1);
    EXPECT_EQ(camera()->GetName(), "hik_PLQ0019");
    EXPECT_TRUE(manager->DetectCameraIsConnect(0));
    EXPECT_EQ(camera()->GetDeviceNames(), std::vector<std::string>{"PLQ0019"});
    ASSERT_TRUE(framesArrive());

    const struct {
        int rotate, mirror, w, h, stepX, stepY;
    } cases[] = {
        {0, 0, 64, 48, 1, 1},  {0, 1, 64, 48, -1, 1}, {0, 2, 64, 48, 1, -1},
        {0, 3, 64, 48, -1, -1}, {1, 0, 48, 64, 1, -1}, {1, 1, 48, 64, -1, -1},
        {2, 2, 48, 64, 1, 1},  {3, 0, 64, 48, 1, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "rotate " << k.rotate << " mirror " << k.mirror);
        camera()->SetRotateMode(k.rotate);
        camera()->SetMirrorMode(k.mirror);
        int w, h, c;
        auto photo = photograph(w, h, c);
        EXPECT_EQ(std::make_tuple(w, h, c), std::make_tuple(k.w, k.h, 3));
        EXPECT_TRUE(isRamp(photo, w, h, k.stepX, k.stepY));
    }

    // The live frame for display: rotated and mirrored, rows top first.
    camera()->SetRotateMode(0);
    camera()->SetMirrorMode(2);
    std::vector<uint8_t> display(64 * 48 * 3);
    EXPECT_EQ(manager->GetImageBufferDisplay(0, display.data()), 0);
    EXPECT_TRUE(isRamp(display, 64, 48, 1, 1));

    // One step: photograph and file.
    auto* m = static_cast<KivVisionCameraManager*>(manager);
    const auto file = dir / "snap.png";
    EXPECT_EQ(m->SaveImageFile(0, file.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(VisionCameraHIK::FramesCopied(), 0u);
}

TEST_F(FakeCameraTest, RotationTurnsTheFullSensorAndTheSettingsFileDecides) {
    ASSERT_EQ(fake->configure(2448, 2048), "");
    std::ofstream(dir / "CameraManagerPara.ini") << "[CameraPara]\nrotateModeHIK=1\n";
    oculon::cameraSettings() = oculon::readCameraSettings((dir / "CameraManagerPara.ini").string());
    ASSERT_TRUE(newManager()->Initialization());
    int w = 0, h = 0, c = 0;
    manager->GetImageSize(0, w, h, c);
    EXPECT_EQ(std::make_tuple(w, h), std::make_tuple(2048, 2448));  // before any photograph
    EXPECT_EQ(camera()->GetWidth(0), 2048);
    ASSERT_TRUE(framesArrive());
    auto photo = photograph(w, h, c);
    EXPECT_EQ(std::make_tuple(w, h, c), std::make_tuple(2048, 2448, 3));
    EXPECT_TRUE(isRamp(photo, w, h, 1, -1));
}

TEST_F(FakeCameraTest, UnpluggedCameraIsFoundAgainBySerialNumber) {
    ASSERT_EQ(fake->configure(64, 48), "");
    ASSERT_TRUE(newManager()->Initialization());
    ASSERT_TRUE(manager->DetectCameraIsConnect(0));
    ASSERT_TRUE(framesArrive());
    int w, h, c;
    photograph(w, h, c);

    fake->stop();
    EXPECT_FALSE(manager->DetectCameraIsConnect(0));
    std::vector<uint8_t> out(64 * 48 * 3);
    EXPECT_EQ(manager->GetImageBuffer(0, out.data()), -1);  // still unplugged

    ASSERT_EQ(fake->start("PLQ0019"), "");
    ASSERT_EQ(fake->configure(64, 48), "");
    const uint64_t before = VisionCameraHIK::FramesCopied();
    EXPECT_TRUE(manager->DetectCameraIsConnect(0));
    EXPECT_EQ(camera()->GetName(), "hik_PLQ0019");
    ASSERT_TRUE(framesArrive(before));
    auto photo = photograph(w, h, c);
    EXPECT_EQ(std::make_tuple(w, h), std::make_tuple(64, 48));
    EXPECT_TRUE(isRamp(photo, w, h, 1, 1));
}

TEST_F(FakeCameraTest, ColourFormatsArriveAsBgr) {
    for (const char* format : {"BayerRG8", "RGB8"}) {
        SCOPED_TRACE(format);
        ASSERT_EQ(fake->configure(64, 48, format), "");
        ASSERT_TRUE(newManager()->Initialization());
        const uint64_t before = VisionCameraHIK::FramesCopied();
        int w, h, c;
        photograph(w, h, c);
        EXPECT_EQ(std::make_tuple(w, h, c), std::make_tuple(64, 48, 3));
        EXPECT_TRUE(framesArrive(before));
        Oculon::Release(manager);
        manager = nullptr;
    }
}

TEST_F(FakeCameraTest, TheLayerDropsFramesOfAnotherSizeThanNegotiated) {
    ASSERT_EQ(fake->configure(64, 48), "");
    ASSERT_TRUE(oculon::loadCameraSdk());
    const oculon::SdkFunctions* sdk = oculon::cameraSdk();
    auto list = std::make_unique<KcsDeviceList>();
    ASSERT_EQ(sdk->EnumDevices(KCS_LAYER_GIGE, list.get()), KCS_OK);
    ASSERT_EQ(list->count, 1u);
    KcsHandle handle = nullptr;
    ASSERT_EQ(sdk->CreateHandle(&handle, &list->devices[0]), KCS_OK);
    ASSERT_EQ(sdk->OpenDevice(handle, KCS_ACCESS_EXCLUSIVE, 0), KCS_OK);

    struct Seen {
        std::mutex lock;
        std::vector<std::pair<uint32_t, uint32_t>> sizes;
    } seen;
    auto reg = reinterpret_cast<decltype(&KCS_RegisterImageCallBackForBGR)>(
        oculon::cameraSdkSymbol("KCS_RegisterImageCallBackForBGR"));
    ASSERT_EQ(reg(handle, [](unsigned char*, const KcsFrameInfo* info, void* user) {
        auto* s = static_cast<Seen*>(user);
        std::lock_guard lock(s->lock);
        s->sizes.emplace_back(info->width, info->height);
    }, &seen), KCS_OK);
    ASSERT_EQ(sdk->StartGrabbing(handle), KCS_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The image shrinks while frames are under way: the stream still holds
    // buffers of the negotiated size, the frames no longer fit the BGR copy.
    const int changed = sdk->SetIntValue(handle, "Width", 32);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sdk->StopGrabbing(handle);
    sdk->DestroyHandle(handle);
    if (changed != KCS_OK) GTEST_SKIP() << "the camera refused a new width while grabbing";
    std::lock_guard lock(seen.lock);
    ASSERT_FALSE(seen.sizes.empty());
    for (auto [w, h] : seen.sizes) {
        EXPECT_EQ(w, 64u);
        EXPECT_EQ(h, 48u);
    }
}

// A camera connected after the manager started is found at the next
// photograph, and becomes the station's camera.
TEST_F(FakeCameraTest, ACameraConnectedLaterIsUsed) {
    fake->stop();
    ASSERT_TRUE(newManager()->Initialization());
    EXPECT_EQ(messages, std::vector<std::string>{"Camera not connected"});
    EXPECT_EQ(manager->Photographed(0), -1);  // nothing listed: a file may stand in

    ASSERT_EQ(fake->start("PLQ0019"), "");
    ASSERT_EQ(fake->configure(64, 48), "");
    int w, h, c;
    auto photo = photograph(w, h, c);
    EXPECT_EQ(std::make_tuple(w, h, c), std::make_tuple(64, 48, 3));
    EXPECT_TRUE(isRamp(photo, w, h, 1, 1));
    EXPECT_EQ(oculon::cameraSettings().serialHIK, "PLQ0019");
    EXPECT_EQ(manager->GetLastErrorText(0), "");
}

// After an unplug only the station's camera is taken again: another one on
// the network is named, never used.
TEST_F(FakeCameraTest, AnotherCameraIsNeverTakenOverAfterAnUnplug) {
    ASSERT_EQ(fake->configure(64, 48), "");
    ASSERT_TRUE(newManager()->Initialization());
    int w, h, c;
    photograph(w, h, c);
    ASSERT_EQ(w, 64);

    fake->stop();
    ASSERT_EQ(fake->start("PLQ0077"), "");
    ASSERT_EQ(fake->configure(32, 16), "");
    EXPECT_EQ(manager->Photographed(0), -2);
    EXPECT_EQ(manager->GetLastErrorText(0), "camera PLQ0019 missing, found PLQ0077");
    manager->GetImageSize(0, w, h, c);
    EXPECT_EQ(w, 0);  // no picture handed out
    EXPECT_EQ(camera()->Serial(), "PLQ0019");

    // The operator chooses the other camera: from then on it is the station's.
    ASSERT_TRUE(camera()->UseSerial("PLQ0077"));
    photograph(w, h, c);
    EXPECT_EQ(std::make_tuple(w, h), std::make_tuple(32, 16));
    EXPECT_EQ(oculon::cameraSettings().serialHIK, "PLQ0077");
}

// A photograph is a frame that started after the request, never the live
// frame that was there before (at 2 frames a second the old frame is there
// for half a second).
TEST_F(FakeCameraTest, APhotographIsNeverAFrameFromBeforeTheRequest) {
    ASSERT_EQ(fake->configure(64, 48), "");
    ASSERT_EQ(fake->setFloat("AcquisitionFrameRate", 2), "");
    ASSERT_TRUE(newManager()->Initialization());
    ASSERT_TRUE(framesArrive());
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> live(64 * 48 * 3);
        ASSERT_EQ(manager->GetImageBufferDisplay(0, live.data()), 0);  // rows top first
        int w, h, c;
        auto photo = photograph(w, h, c);                             // rows bottom first
        const uint8_t liveOrigin = live[0], photoOrigin = photo[(47 * 64) * 3];
        EXPECT_NE(photoOrigin, liveOrigin) << "photograph " << i << " was the live frame";
    }
}

// Frames that never complete (most packets lost, resends too) or never
// start (every packet lost) give no picture and a message that says which,
// never a black photograph.
TEST_F(FakeCameraTest, LostPacketsFailWithTheReason) {
    const struct {
        const char* lostPerThousand;
        const char* message;
    } cases[] = {{"900", "incomplete frames from PLQ0019 in 2010 ms: "},
                 {"1000", "no frame from PLQ0019 in 2010 ms"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lostPerThousand);
        fake->stop();
        ASSERT_EQ(fake->start("PLQ0019", {"-r", k.lostPerThousand}), "");
        ASSERT_EQ(fake->configure(640, 480), "");
        oculon::cameraSettings() = {};
        oculon::cameraSettings().frameTimeoutMs = 2000;  // plus the 10 ms exposure
        ASSERT_TRUE(newManager()->Initialization());
        EXPECT_EQ(manager->Photographed(0), -2);
        const std::string why = manager->GetLastErrorText(0);
        EXPECT_EQ(why.rfind(k.message, 0), 0u) << why;
        int w = -1, h = -1, c = -1;
        manager->GetImageSize(0, w, h, c);
        EXPECT_EQ(w, 0);
        std::vector<uint8_t> out(640 * 480 * 3);
        EXPECT_EQ(manager->GetImageBuffer(0, out.data()), -1);
        Oculon::Release(manager);
        manager = nullptr;
    }
}

// A camera that freezes: the photograph fails with the reason within its
// timeout and the GigE Vision retries, and closing does not wait for it.
TEST_F(FakeCameraTest, AFrozenCameraFailsAndClosesAtOnce) {
    ASSERT_EQ(fake->configure(64, 48), "");
    oculon::cameraSettings().frameTimeoutMs = 1000;
    ASSERT_TRUE(newManager()->Initialization());
    ASSERT_TRUE(framesArrive());
    fake->freeze(true);
    EXPECT_EQ(manager->Photographed(0), -2);
    EXPECT_EQ(manager->GetLastErrorText(0), "camera PLQ0019 stopped answering");

    const auto start = std::chrono::steady_clock::now();
    Oculon::Release(manager);
    manager = nullptr;
    const auto closeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start).count();
    std::printf("closing the frozen camera took %lld ms\n", static_cast<long long>(closeMs));
    EXPECT_LT(closeMs, 1000);
    fake->freeze(false);
}

// Sixteen-bit frames reach the photograph as 8-bit BGR; enumerations are set
// by their entry names: waiting for a trigger gives no frame, free run gives
// frames, and none arrives after grabbing stopped.
TEST_F(FakeCameraTest, DeepFramesNamedEntriesAndATriggerWait) {
    ASSERT_EQ(fake->configure(64, 48, "Mono16"), "");
    oculon::cameraSettings().frameTimeoutMs = 1000;
    ASSERT_TRUE(newManager()->Initialization());
    int w, h, c;
    photograph(w, h, c);
    EXPECT_EQ(std::make_tuple(w, h, c), std::make_tuple(64, 48, 3));

    Oculon::Release(manager);
    manager = nullptr;

    // The layer's named entries, on a handle of its own.
    const oculon::SdkFunctions* sdk = oculon::cameraSdk();
    ASSERT_TRUE(sdk && sdk->SetEnumValueByString && sdk->GetEnumValueString);
    auto list = std::make_unique<KcsDeviceList>();
    ASSERT_EQ(sdk->EnumDevices(KCS_LAYER_GIGE, list.get()), KCS_OK);
    ASSERT_EQ(list->count, 1u);
    KcsHandle handle = nullptr;
    ASSERT_EQ(sdk->CreateHandle(&handle, &list->devices[0]), KCS_OK);
    ASSERT_EQ(sdk->OpenDevice(handle, KCS_ACCESS_EXCLUSIVE, 0), KCS_OK);
    char entry[32] = {};
    EXPECT_EQ(sdk->SetEnumValueByString(handle, "TriggerMode", "On"), KCS_OK);
    EXPECT_EQ(sdk->GetEnumValueString(handle, "TriggerMode", entry, sizeof entry), KCS_OK);
    EXPECT_STREQ(entry, "On");
    EXPECT_EQ(sdk->SetEnumValueByString(handle, "TriggerMode", "Sometimes"), KCS_E_NOT_FOUND);
    EXPECT_EQ(sdk->SetEnumValueByString(handle, "ExposureMode", "Timed"), KCS_E_NOT_FOUND);
    // Waiting for a software trigger: no frame; free run: frames.
    std::atomic<int> frames{0};
    auto reg = reinterpret_cast<decltype(&KCS_RegisterImageCallBackForBGR)>(
        oculon::cameraSdkSymbol("KCS_RegisterImageCallBackForBGR"));
    ASSERT_EQ(sdk->SetEnumValueByString(handle, "TriggerSource", "Software"), KCS_OK);
    ASSERT_EQ(reg(handle, [](unsigned char*, const KcsFrameInfo*, void* n) { ++*static_cast<std::atomic<int>*>(n); },
                  &frames), KCS_OK);
    ASSERT_EQ(sdk->StartGrabbing(handle), KCS_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(frames.load(), 0);
    EXPECT_EQ(sdk->SetEnumValueByString(handle, "TriggerMode", "Off"), KCS_OK);
    for (int i = 0; i < 100 && frames.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(frames.load(), 0);
    KcsStreamStats stats{};
    ASSERT_EQ(sdk->GetStreamStats(handle, &stats), KCS_OK);
    EXPECT_GT(stats.delivered, 0u);
    sdk->StopGrabbing(handle);
    const int afterStop = frames.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(frames.load(), afterStop);  // no callback after the stop returned
    char format[32] = {};
    EXPECT_EQ(sdk->GetPixelFormatName(handle, format, sizeof format), KCS_OK);
    EXPECT_STREQ(format, "Mono16");
    sdk->DestroyHandle(handle);
}
