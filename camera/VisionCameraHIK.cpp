// The industrial camera through the camera layer module, and its photographs.
#include "camera/VisionCameraHIK.h"

#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"

#include <QString>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

using oculon::cameraSdk;
using oculon::cameraSettings;

namespace {

// Device enumeration covers the GigE and USB transport layers.
constexpr unsigned kLayerMask = KCS_LAYER_GIGE | KCS_LAYER_USB;
// Ids of language texts, passed to cameraText or fill.
constexpr int kTextSdkMissing = 10006;
constexpr int kTextOpenFailed = 10007;
constexpr int kTextNoFrame = 10008;
constexpr int kTextIncompleteFrames = 10009;
constexpr int kTextStoppedAnswering = 10010;
constexpr int kTextPixelFormat = 10011;
constexpr int kTextOtherCamera = 10014;
// A device list younger than this is used again (GigE Vision discovery
// takes a second): opening right after looking does not look twice.
constexpr std::chrono::milliseconds kListFresh{2000};

// Process-wide and shared by all camera objects. It is 0 until the first frame, and the callback
// moves it to 1 only from 0. Each finished photograph sets it to 2, which CopyPhoto waits for.
std::atomic<int> gFrameState{0};
std::atomic<uint64_t> gFramesCopied{0};
std::atomic<uint64_t> gFramesDropped{0};
// Latencies of the last copied frame in nanoseconds, measured on the realtime clock.
std::atomic<uint64_t> gLatencyFromComplete{0};
std::atomic<uint64_t> gLatencyFromFirstPacket{0};

uint64_t realtimeNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // Realtime nanoseconds: the comparisons with the frame info's arrival and completion times,
    // and with requestNs, assume those stamps use this clock.
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// Up to three 500 ms pauses while `pending` holds.
template <class Pred> void waitAWhile(Pred pending) {
    // At most 1.5 s in total; the loop stops early once pending() is false.
    for (int i = 0; i < 3 && pending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

std::string toUtf8(const std::wstring& path) { return QString::fromStdWString(path).toStdString(); }

// A language text with %1, %2, ... replaced.
std::string fill(int id, std::initializer_list<std::string> args) {
    std::string t = oculon::cameraText(id);
    int n = 1;
    for (const std::string& a : args) {
        const std::string mark = "%" + std::to_string(n++);
        // Searching resumes after the inserted text, so an argument that itself contains the mark
        // is not replaced again. Example: "%1 and %1" with {"A"} gives "A and A".
        for (size_t at = t.find(mark); at != std::string::npos; at = t.find(mark, at + a.size()))
            t.replace(at, mark.size(), a);
    }
    return t;
}

std::string layerError(KcsHandle handle) {
    const oculon::SdkFunctions* sdk = cameraSdk();
    // Zero-filled, so without a layer, handle or function the text is "".
    char text[256] = {};
    if (sdk && handle && sdk->GetLastErrorText) sdk->GetLastErrorText(handle, text, sizeof text);
    return text;
}

// The photograph as an image with rows top first (a view when flipping is
// not needed is not possible: rows are stored bottom first).
cv::Mat topFirst(const oculon::PhotoImage& photo) {
    const int type = CV_MAKETYPE(CV_8U, photo.channels);
    cv::Mat stored(photo.height, photo.width, type, const_cast<uint8_t*>(photo.data.data()));
    cv::Mat out;
    // The flip writes a new image, so the result does not point into the photograph's buffer.
    cv::flip(stored, out, 0);
    return out;
}

}  // namespace

VisionCameraHIK::VisionCameraHIK() : mDevices(std::make_unique<KcsDeviceList>()) {
    mName = "HIK";
    // An empty list makes the first chooseDevice enumerate devices.
    mDevices->count = 0;
}

VisionCameraHIK::~VisionCameraHIK() {
    if (mHandle && cameraSdk()) StopCamera();
}

int VisionCameraHIK::FrameState() { return gFrameState.load(); }
uint64_t VisionCameraHIK::FramesCopied() { return gFramesCopied.load(); }
uint64_t VisionCameraHIK::FramesDropped() { return gFramesDropped.load(); }

void VisionCameraHIK::LastFrameLatency(uint64_t& fromCompleteNs, uint64_t& fromFirstPacketNs) {
    fromCompleteNs = gLatencyFromComplete.load();
    fromFirstPacketNs = gLatencyFromFirstPacket.load();
}

void VisionCameraHIK::destroyHandle() {
    const oculon::SdkFunctions* sdk = cameraSdk();
    if (!mHandle || !sdk) return;
    // Stops grabbing, closes the device, then destroys the handle, each only if the layer has that
    // function. Clearing mHandle makes a second call do nothing.
    if (sdk->StopGrabbing) sdk->StopGrabbing(mHandle);
    if (sdk->CloseDevice) sdk->CloseDevice(mHandle);
    if (sdk->DestroyHandle) sdk->DestroyHandle(mHandle);
    mHandle = nullptr;
}

bool VisionCameraHIK::InitCamera() {
    // Settings are loaded first so a serial saved there guides chooseDevice.
    LoadCameraPara();
    const oculon::SdkFunctions* sdk = cameraSdk();
    if (!sdk) {
        oculon::cameraMessage()(oculon::cameraText(kTextSdkMissing));
        return false;
    }
    if (!sdk->EnumDevices || !sdk->CreateHandle || !sdk->GetDeviceInfo) return false;
    const int index = chooseDevice();
    if (index < 0) return false;
    // A handle of an earlier device is closed rather than leaked.
    destroyHandle();
    mGrabbing = false;
    // This handle serves only to read the serial for mName; OpenCamera's StopCamera destroys it
    // and creates a fresh one.
    if (sdk->CreateHandle(&mHandle, &mDevices->devices[index]) != KCS_OK) {
        mHandle = nullptr;
        return false;
    }
    KcsDeviceInfo info{};
    // If the info cannot be read, the handle is kept but false is returned.
    if (sdk->GetDeviceInfo(mHandle, &info) != KCS_OK) return false;
    mName = std::string("hik_") + info.serialNumber;
    return true;
}

bool VisionCameraHIK::CloseCamera(int) {
    StopCamera();
    // False only when a handle remains because the layer is gone and StopCamera could not close
    // it.
    return !(mHandle && !cameraSdk());
}

int VisionCameraHIK::chooseDevice() {
    const oculon::SdkFunctions* sdk = cameraSdk();
    const auto now = std::chrono::steady_clock::now();
    // The last list is reused if it is younger than kListFresh and not empty; a failed enumeration
    // counts as zero devices.
    if (mDevices->count == 0 || mListedAt == std::chrono::steady_clock::time_point{} ||
        now - mListedAt > kListFresh) {
        if (sdk->EnumDevices(kLayerMask, mDevices.get()) != KCS_OK) mDevices->count = 0;
        mListedAt = std::chrono::steady_clock::now();
    }
    mOthersListed.clear();
    if (mDevices->count == 0) return -1;
    if (mSerial.empty()) {
        // No camera chosen yet: the one at the camera's index becomes it.
        const unsigned index = mIndex >= 0 && static_cast<unsigned>(mIndex) < mDevices->count
                                   ? static_cast<unsigned>(mIndex)
                                   : 0;
        mSerial = mDevices->devices[index].serialNumber;
        cameraSettings().serialHIK = mSerial;
        return static_cast<int>(index);
    }
    for (unsigned i = 0; i < mDevices->count; ++i)
        if (mSerial == mDevices->devices[i].serialNumber) return static_cast<int>(i);
    // Another camera is never taken over without the operator choosing it.
    for (unsigned i = 0; i < mDevices->count; ++i)
        mOthersListed += (mOthersListed.empty() ? "" : ", ") + std::string(mDevices->devices[i].serialNumber);
    // The text names the wanted serial and, comma-separated, every serial that is present.
    setLastError(fill(kTextOtherCamera, {mSerial, mOthersListed}));
    return -1;
}

bool VisionCameraHIK::OpenCamera() {
    // The previous handle is released before a new one is created for the same or another device.
    StopCamera();
    const oculon::SdkFunctions* sdk = cameraSdk();
    if (!sdk || !sdk->EnumDevices || !sdk->CreateHandle || !sdk->OpenDevice) return false;
    const int index = chooseDevice();
    if (index < 0) return false;
    if (sdk->CreateHandle(&mHandle, &mDevices->devices[index]) != KCS_OK) {
        mHandle = nullptr;
        return false;
    }
    // Exclusive access: the open fails while another process holds the device.
    if (sdk->OpenDevice(mHandle, KCS_ACCESS_EXCLUSIVE, 0) != KCS_OK) {
        std::fprintf(stderr, "OpenDeviceFailed\n");
        setLastError(oculon::cameraText(kTextOpenFailed) + " (" + layerError(mHandle) + ")");
        // Listed but not opened: looked for again at the next attempt.
        mListedAt = {};
        return false;
    }
    // Exposure and gain are reset from the settings on each open.
    LoadCameraPara();

    KcsIntValue width{}, height{};
    if (sdk->GetIntValue) {
        const int rw = sdk->GetIntValue(mHandle, "Width", &width);
        // The sensor size changes only when both reads succeed; otherwise the earlier size stays.
        if (sdk->GetIntValue(mHandle, "Height", &height) == KCS_OK && rw == KCS_OK) {
            mSensorWidth = static_cast<int>(width.current);
            mSensorHeight = static_cast<int>(height.current);
        }
    }
    // Timed exposure, no automatic exposure, free run: by the entries'
    // standard names (vendors number them differently); a layer without
    // names gets the integer 0, the entry these have on the older cameras.
    auto setEntry = [&](const char* node, const char* entry) {
        if (sdk->SetEnumValueByString) return sdk->SetEnumValueByString(mHandle, node, entry);
        return sdk->SetEnumValue ? sdk->SetEnumValue(mHandle, node, 0) : KCS_E_SUPPORT;
    };
    // A layer without the entry stays silent; other failures are only logged.
    if (int rc = setEntry("ExposureMode", "Timed"); rc != KCS_OK && rc != KCS_E_NOT_FOUND)
        std::fprintf(stderr, "ExposureMode%d\n", rc);
    setEntry("ExposureAuto", "Off");
    if (sdk->GetEnumValue) {
        KcsEnumValue format{};
        sdk->GetEnumValue(mHandle, "PixelFormat", &format);
    }

    // Photographs are always taken in three colour channels.
    mColor = true;
    {
        std::lock_guard lock(mLiveLock);
        // The live buffer is fixed at width x height x 3 under its lock. Example: 2448 x 2048
        // gives 15,040,512 bytes. onFrame drops any frame of a different size.
        mLive.assign(static_cast<size_t>(std::max(mSensorWidth, 0)) * std::max(mSensorHeight, 0) * 3, 0);
        mLiveWidth = mSensorWidth;
        mLiveHeight = mSensorHeight;
    }

    if (mDevices->devices[mIndex].layerType == KCS_LAYER_GIGE && sdk->GetOptimalPacketSize &&
        sdk->SetIntValue) {
        const int packet = sdk->GetOptimalPacketSize(mHandle);
        if (packet > 0) sdk->SetIntValue(mHandle, "GevSCPSPacketSize", packet);
    }
    if (sdk->SetBalanceWhiteAuto) sdk->SetBalanceWhiteAuto(mHandle, 1);
    setEntry("TriggerMode", "Off");

    // The BGR callback registrar is looked up by name in the loaded layer library and cast to the
    // declared function's type.
    auto registerCallback = reinterpret_cast<decltype(&KCS_RegisterImageCallBackForBGR)>(
        oculon::cameraSdkSymbol("KCS_RegisterImageCallBackForBGR"));
    if (!registerCallback || registerCallback(mHandle, &VisionCameraHIK::onFrame, this) != KCS_OK)
        return false;
    // Cleared before grabbing starts, so only the callback can set it for this open.
    mFrameSinceOpen = false;
    if (!sdk->StartGrabbing) return false;
    if (const int rc = sdk->StartGrabbing(mHandle); rc != KCS_OK) {
        char format[64] = {};
        // An unsupported start with a readable pixel format gives the pixel format text with the
        // serial and format name. Anything else gives the generic open failure plus the layer's
        // reason.
        if (rc == KCS_E_SUPPORT && sdk->GetPixelFormatName &&
            sdk->GetPixelFormatName(mHandle, format, sizeof format) == KCS_OK)
            setLastError(fill(kTextPixelFormat, {mSerial, format}));
        else
            setLastError(oculon::cameraText(kTextOpenFailed) + " (" + layerError(mHandle) + ")");
        return false;
    }

    mGrabbing = true;
    // A successful open clears any earlier error text.
    setLastError({});
    KcsFloatValue value{};
    if (sdk->GetExposureTime && sdk->GetExposureTime(mHandle, &value) == KCS_OK) {
        mExposureUs = value.current;
        // The device reports exposure in microseconds; mExposure holds whole milliseconds, e.g.
        // 15000.0 µs gives 15 ms.
        mExposure = static_cast<int>(value.current / 1000);
    }
    if (sdk->GetGain && sdk->GetGain(mHandle, &value) == KCS_OK) {
        mGainValue = value.current;
        mGain = static_cast<int>(value.current);
    }
    ApplyCameraPara();
    return true;
}

void VisionCameraHIK::onFrame(unsigned char* bgr, const KcsFrameInfo* info, void* user) {
    // Called by the camera layer for each frame; self is the pointer registered in OpenCamera.
    if (!info || !bgr) return;
    auto* self = static_cast<VisionCameraHIK*>(user);
    {
        std::lock_guard lock(self->mLiveLock);
        if (static_cast<int>(info->width) != self->mLiveWidth ||
            static_cast<int>(info->height) != self->mLiveHeight ||
            info->bytes != self->mLive.size()) {
            // Never copied past the live frame: the size was fixed when the
            // camera opened.
            if (gFramesDropped.fetch_add(1) % 100 == 0)
                std::fprintf(stderr, "camera %s: frame %ux%u dropped, live frame is %dx%d\n",
                             self->mName.c_str(), info->width, info->height, self->mLiveWidth,
                             self->mLiveHeight);
            return;
        }
        std::memcpy(self->mLive.data(), bgr, self->mLive.size());
        self->mLiveArrivedNs = info->arrivedNs;
        ++self->mLiveCopies;
    }
    // Steady-clock time of the last copy, which ensureOpen uses for its one-second check. Waiters
    // are notified after the lock is released.
    self->mLastFrameSteadyNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
    self->mLiveCv.notify_all();
    const uint64_t now = realtimeNs();
    // A latency is stored only when the layer supplied a stamp that lies in the past.
    if (info->completedNs && now > info->completedNs) gLatencyFromComplete = now - info->completedNs;
    if (info->arrivedNs && now > info->arrivedNs) gLatencyFromFirstPacket = now - info->arrivedNs;
    gFramesCopied.fetch_add(1);
    self->mFrameSinceOpen = true;
    int expected = 0;
    // Moves 0 to 1 only, so a state of 2 set by a photograph is never undone here.
    gFrameState.compare_exchange_strong(expected, 1);
}

bool VisionCameraHIK::StopCamera() {
    // Without the layer, the handle and grabbing flag are left as they are.
    if (!cameraSdk()) return false;
    destroyHandle();
    mGrabbing = false;
    return true;
}

bool VisionCameraHIK::IsConnected() {
    const oculon::SdkFunctions* sdk = cameraSdk();
    // Without a layer, only file mode counts as connected.
    if (!sdk) return mFileMode != 0;
    if (!mGrabbing) {
        CloseCamera(0);
        InitCamera();
        OpenCamera();
        // A device that is listed but could not be opened is not connected.
        if (!mGrabbing) return mFileMode != 0;
    }
    KcsDeviceInfo info{};
    // Connected only if the open handle still answers with the serial this camera was chosen for.
    if (mHandle && sdk->GetDeviceInfo && sdk->GetDeviceInfo(mHandle, &info) == KCS_OK &&
        info.serialNumber == mSerial)
        return true;
    mGrabbing = false;
    return mFileMode != 0;
}

bool VisionCameraHIK::deviceAnswers() {
    const oculon::SdkFunctions* sdk = cameraSdk();
    KcsDeviceInfo info{};
    return mGrabbing && mHandle && sdk && sdk->GetDeviceInfo &&
           sdk->GetDeviceInfo(mHandle, &info) == KCS_OK;
}

// Settings store exposure in ms; e.g. 20 gives 20000.0 µs. A serial already chosen is kept, and
// the settings' serial is used only when none is chosen.
bool VisionCameraHIK::LoadCameraPara() {
    const oculon::CameraSettings& s = cameraSettings();
    mExposure = s.exposureHIK;
    mExposureUs = s.exposureHIK * 1000.0f;
    mGain = s.gainHIK;
    mGainValue = static_cast<float>(s.gainHIK);
    mRotateMode = s.rotateModeHIK;
    mMirrorMode = s.mirrorModeHIK;
    if (mSerial.empty()) mSerial = s.serialHIK;
    return !(mHandle && !cameraSdk());
}

bool VisionCameraHIK::ApplyCameraPara() { return true; }

// Enumerates on every call; a failure gives an empty list.
std::vector<std::string> VisionCameraHIK::GetDeviceNames() {
    const oculon::SdkFunctions* sdk = cameraSdk();
    if (!sdk || !sdk->EnumDevices) return {};
    if (sdk->EnumDevices(kLayerMask, mDevices.get()) != KCS_OK) return {};
    std::vector<std::string> names;
    for (unsigned i = 0; i < mDevices->count; ++i)
        names.emplace_back(mDevices->devices[i].serialNumber);
    return names;
}

int VisionCameraHIK::GetWidth(int) {
    // 0 after a failed photograph, so callers size nothing. In file mode the loaded image's width
    // is used; otherwise the sensor size after rotation, e.g. 2448 x 2048 with rotate mode 1 gives
    // 2048.
    if (mPhotoFailed) return 0;
    if (mFileMode) {
        std::lock_guard lock(mPhotoLock);
        return mPhoto.width;
    }
    int w = 0, h = 0;
    oculon::photoSize(mSensorWidth, mSensorHeight, mRotateMode, w, h);
    return w;
}

int VisionCameraHIK::GetHeight(int) {
    if (mPhotoFailed) return 0;
    if (mFileMode) {
        std::lock_guard lock(mPhotoLock);
        return mPhoto.height;
    }
    int w = 0, h = 0;
    oculon::photoSize(mSensorWidth, mSensorHeight, mRotateMode, w, h);
    return h;
}

int VisionCameraHIK::GetChannels() {
    std::lock_guard lock(mPhotoLock);
    // The channels of the current photograph: 3 by default, or whatever a loaded file had.
    return mPhoto.channels;
}

int VisionCameraHIK::TakePhoto() { return takePhoto(true); }

void VisionCameraHIK::setLastError(std::string text) {
    std::lock_guard lock(mErrorLock);
    mLastError = std::move(text);
}

std::string VisionCameraHIK::LastErrorText() const {
    std::lock_guard lock(mErrorLock);
    return mLastError;
}

KcsStreamStats VisionCameraHIK::streamStats() {
    KcsStreamStats stats{};
    const oculon::SdkFunctions* sdk = cameraSdk();
    if (sdk && mHandle && sdk->GetStreamStats) sdk->GetStreamStats(mHandle, &stats);
    return stats;
}

// Returns 0 when open, -1 when the camera was never open and no device is listed, and -2
// otherwise, with a reason in the error text.
int VisionCameraHIK::ensureOpen() {
    // Frames in the last second: the device is there. Asking it costs a
    // round trip that a camera busy streaming answers slowly (100-400 ms
    // measured with the fake camera at 2448 x 2048).
    const int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    // A frame within the last second counts as proof the device is there, so no round trip is
    // made.
    if (mGrabbing && mHandle && nowNs - mLastFrameSteadyNs.load() < 1'000'000'000) return 0;
    if (mGrabbing && mHandle && deviceAnswers()) return 0;
    const bool wasOpen = mGrabbing && mHandle;
    // Not open yet (a camera connected after start), or gone since: look
    // for this camera again, by its serial number.
    CloseCamera(0);
    // Cleared so InitCamera enumerates afresh instead of reusing a list from before the camera
    // left.
    mListedAt = {};
    if (InitCamera() && OpenCamera()) return 0;
    if (mDevices->count == 0) {
        if (wasOpen) setLastError(fill(kTextStoppedAnswering, {mSerial}));
        return wasOpen ? -2 : -1;
    }
    // A reason already set by chooseDevice or OpenCamera, such as another camera's serial, is
    // kept.
    if (LastErrorText().empty()) setLastError(oculon::cameraText(kTextOpenFailed));
    return -2;
}

int VisionCameraHIK::takePhoto(bool wait) {
    // Cleared first so the error text describes only this call.
    setLastError({});
    const oculon::SdkFunctions* sdk = cameraSdk();
    if (!sdk) return -1;  // no camera layer: the caller may use an image file
    if (const int rc = ensureOpen(); rc != 0) {
        std::lock_guard lock(mPhotoLock);
        // An empty photograph with mPhotoFailed makes GetWidth and GetHeight report 0 and
        // CopyPhoto fail, so no older picture is handed out.
        mPhoto = {};
        mPhoto.width = mPhoto.height = 0;
        mPhotoFailed = true;
        return rc;
    }
    // Read once so one photograph uses a single set of modes even if a setter runs meanwhile.
    const int channels = mColor ? 3 : 1;
    const int rotate = mRotateMode;
    const int mirror = mMirrorMode;

    // A photograph is a frame whose first packet came after the request: the
    // live frame may be one from before a drop-out.
    std::vector<uint8_t> frame;
    int width = 0, height = 0;
    bool retried = false;
    for (;;) {
        const uint64_t requestNs = realtimeNs();
        const KcsStreamStats before = streamStats();
        // Example: a 500 ms setting and 20 ms exposure give 520 ms; a 50 ms setting is raised to
        // 100, giving 120 ms.
        const int timeoutMs = std::max(cameraSettings().frameTimeoutMs, 100) + std::max(mExposure, 0);
        std::unique_lock lock(mLiveLock);
        const uint64_t copiesAtRequest = mLiveCopies;
        // Without wait, no waiting happens and the newest copied frame is taken.
        const bool fresh = !wait || mLiveCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            // Without arrival times, the second frame copied after the request
            // surely started after it.
            return mLiveArrivedNs ? mLiveArrivedNs >= requestNs : mLiveCopies >= copiesAtRequest + 2;
        });
        // At least one frame must have been copied since the buffer was sized, even when not
        // waiting.
        if (fresh && (mLiveCopies > 0)) {
            // Copied under the live lock so the callback cannot overwrite it halfway.
            frame = mLive;
            width = mLiveWidth;
            height = mLiveHeight;
            break;
        } else {
            lock.unlock();
            // Never a picture that was not received: say why there is none.
            const KcsStreamStats after = streamStats();
            // Broken frames counted only during this wait, from the layer's incomplete and
            // mismatched counters.
            const uint64_t broken = (after.incomplete - before.incomplete) +
                                    (after.mismatched - before.mismatched);
            if (!deviceAnswers()) {
                // Gone: looked for again by its serial, so the reason is the
                // present one (back, another camera in its place, none).
                mGrabbing = false;
                const int reopened = ensureOpen();
                // When waiting, the reopened camera gets one more try; a second failure ends the
                // call.
                if (reopened == 0 && wait && !retried) {
                    retried = true;
                    continue;
                }
                // A specific reason left by a -2 reopen is kept; otherwise the camera is reported
                // as stopped answering.
                if (reopened != -2 || LastErrorText().empty())
                    setLastError(fill(kTextStoppedAnswering, {mSerial}));
            } else if (broken > 0) {
                setLastError(fill(kTextIncompleteFrames,
                                  {mSerial, std::to_string(timeoutMs), std::to_string(broken)}));
            } else {
                setLastError(fill(kTextNoFrame, {mSerial, std::to_string(timeoutMs)}));
            }
            std::fprintf(stderr, "camera %s: no photograph: %s\n", mSerial.c_str(),
                         LastErrorText().c_str());
            std::lock_guard photoLock(mPhotoLock);
            mPhoto = {};
            mPhoto.width = mPhoto.height = 0;
            mPhotoFailed = true;
            return -2;
        }
    }
    // A mirror mode outside 0..3 leaves the stored photograph as it was.
    if (mirror >= 0 && mirror <= 3) {
        oculon::PhotoImage photo;
        oculon::photoSize(width, height, rotate, photo.width, photo.height);
        photo.channels = channels;
        // Sized for three bytes per pixel, because transformFrame writes BGR; a grey photograph is
        // converted afterwards.
        photo.data.resize(static_cast<size_t>(photo.width) * photo.height * 3);
        if (!frame.empty())
            oculon::transformFrame(frame.data(), width, height, rotate, mirror, true,
                                   photo.data.data());
        if (channels == 1 && !photo.data.empty()) {
            cv::Mat bgr(photo.height, photo.width, CV_8UC3, photo.data.data());
            cv::Mat grey;
            cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
            photo.data.assign(grey.data, grey.data + grey.total());
        }
        std::lock_guard lock(mPhotoLock);
        mPhoto = std::move(photo);
        mPhotoFailed = false;
    }
    // Lets a waiting CopyPhoto go on.
    gFrameState = 2;
    return 0;
}

std::vector<KcsDeviceInfo> VisionCameraHIK::ListDevices() {
    const oculon::SdkFunctions* sdk = cameraSdk();
    std::vector<KcsDeviceInfo> out;
    if (!sdk || !sdk->EnumDevices) return out;
    // Always enumerates, and stamps the time so an open right afterwards reuses this list.
    if (sdk->EnumDevices(kLayerMask, mDevices.get()) != KCS_OK) mDevices->count = 0;
    mListedAt = std::chrono::steady_clock::now();
    out.assign(mDevices->devices, mDevices->devices + mDevices->count);
    return out;
}

bool VisionCameraHIK::UseSerial(const std::string& serial) {
    if (serial.empty()) return false;
    // Nothing is done when the same serial is already open and answering.
    if (serial == mSerial && mGrabbing && deviceAnswers()) return true;
    CloseCamera(0);
    mSerial = serial;
    // Saved to the settings, then the camera is closed and reopened on that serial.
    cameraSettings().serialHIK = serial;
    mName = "hik_" + serial;
    return InitCamera() && OpenCamera();
}

void VisionCameraHIK::RestoreExposure(float us, int ms) {
    const oculon::SdkFunctions* sdk = cameraSdk();
    // The device is set only while grabbing; the values and the settings (in ms) are stored either
    // way.
    if (mGrabbing && sdk && mHandle && sdk->SetExposureTime) sdk->SetExposureTime(mHandle, us);
    mExposureUs = us;
    mExposure = ms;
    cameraSettings().exposureHIK = ms;
}

void VisionCameraHIK::RestoreGain(float value, int gain) {
    const oculon::SdkFunctions* sdk = cameraSdk();
    if (!sdk) return;
    if (mHandle && sdk->SetGain) sdk->SetGain(mHandle, value);
    mGainValue = value;
    mGain = gain;
    mGainValue = static_cast<float>(gain);
    cameraSettings().gainHIK = gain;
}

int VisionCameraHIK::SnapToFile(const char* path) {
    // Does not wait for a newer frame: the latest live frame becomes the photograph. A failed
    // write is only logged, so 0 can follow it.
    if (takePhoto(false) != 0) return -1;
    if (path && *path) SavePhotoFile(QString::fromUtf8(path).toStdWString());
    return 0;
}

int VisionCameraHIK::CopyPhoto(unsigned char* dest) {
    // Waits up to 1.5 s for a finished photograph, then goes on in any case.
    waitAWhile([] { return gFrameState.load() != 2; });
    if (!dest || !(mGrabbing || mFileMode)) return -1;
    // Computed from the same getters GetImageSize uses, so it matches the buffer the caller
    // allocated.
    const size_t reported = static_cast<size_t>(std::max(GetWidth(0), 0)) *
                            std::max(GetHeight(0), 0) * std::max(GetChannels(), 0);
    std::lock_guard lock(mPhotoLock);
    // The caller sized `dest` from GetImageSize; a photograph of another size
    // (taken before the rotation or the device changed) is not copied past
    // it, and a missing one never leaves the caller's buffer as a picture.
    if (mPhoto.data.empty()) return -1;
    if (mPhoto.data.size() > reported) {
        std::fprintf(stderr, "camera %s: photograph %dx%dx%d larger than reported, not copied\n",
                     mName.c_str(), mPhoto.width, mPhoto.height, mPhoto.channels);
        return -1;
    }
    if (!mPhoto.data.empty()) std::memcpy(dest, mPhoto.data.data(), mPhoto.data.size());
    return 0;
}

int VisionCameraHIK::CopyDisplayImage(unsigned char* dest) {
    if (!(mGrabbing || mFileMode) || !dest) return -1;
    const int mirror = mMirrorMode;
    // An out-of-range mirror mode returns 0 without writing dest.
    if (mirror < 0 || mirror > 3) return 0;
    const size_t reported = static_cast<size_t>(std::max(GetWidth(0), 0)) *
                            std::max(GetHeight(0), 0) * std::max(GetChannels(), 0);
    std::lock_guard lock(mLiveLock);
    if (mLive.empty()) return 0;
    // Never writes more than the reported photograph size into dest.
    if (mLive.size() > reported) return -1;
    // bottomFirst false: the display image is top row first.
    oculon::transformFrame(mLive.data(), mLiveWidth, mLiveHeight, mRotateMode, mirror, false, dest);
    return 0;
}

int VisionCameraHIK::LoadPhotoFile(const std::wstring& path, int mode) {
    oculon::PhotoImage photo;
    photo.width = photo.height = 0;
    try {
        // IMREAD_UNCHANGED keeps the file's own channel count, e.g. 1 for grey or 4 with alpha.
        cv::Mat image = cv::imread(toUtf8(path), cv::IMREAD_UNCHANGED);
        if (!image.empty() && image.dims == 2) {
            if (image.depth() != CV_8U) {
                // One byte per channel: 16-bit samples keep their high byte.
                const double scale = image.depth() == CV_16U ? 1.0 / 256.0 : 1.0;
                cv::Mat bytes;
                image.convertTo(bytes, CV_8U, scale);
                image = bytes;
            }
            cv::Mat stored;
            // Flipped so the photograph is stored bottom row first like a camera photograph.
            cv::flip(image, stored, 0);
            photo.width = stored.cols;
            photo.height = stored.rows;
            photo.channels = stored.channels();
            photo.data.assign(stored.data, stored.data + stored.total() * stored.elemSize());
        }
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "camera: %s not read: %s\n", toUtf8(path).c_str(), e.what());
        // A failed read leaves an empty 0 x 0 photograph, but mPhotoFailed is still cleared.
        photo = {};
        photo.width = photo.height = 0;
    }
    {
        std::lock_guard lock(mPhotoLock);
        mPhoto = std::move(photo);
        // The sensor size follows the file, so GetWidth and GetHeight report the loaded image.
        mSensorWidth = mPhoto.width;
        mSensorHeight = mPhoto.height;
        mPhotoFailed = false;
    }
    // A nonzero mode makes the camera look grabbing and connected with no device.
    mGrabbing = mode != 0;
    mFileMode = mode;
    return 0;
}

int VisionCameraHIK::SavePhotoFile(const std::wstring& path) {
    std::lock_guard lock(mPhotoLock);
    // Nothing is written for an empty photograph; the result is 0 in every case.
    if (mPhoto.data.empty() || mPhoto.width <= 0 || mPhoto.height <= 0) return 0;
    try {
        // Rows are flipped back to top first before encoding.
        if (!cv::imwrite(toUtf8(path), topFirst(mPhoto)))
            std::fprintf(stderr, "camera: %s not written\n", toUtf8(path).c_str());
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "camera: %s not written: %s\n", toUtf8(path).c_str(), e.what());
    }
    return 0;
}

void VisionCameraHIK::SetExposure(int ms) {
    if (mGrabbing) {
        const oculon::SdkFunctions* sdk = cameraSdk();
        // If grabbing without a layer, nothing is stored, not even the setting.
        if (!sdk) return;
        if (mHandle && sdk->SetExposureTime) sdk->SetExposureTime(mHandle, ms * 1000.0f);
    }
    mExposure = ms;
    mExposureUs = ms * 1000.0f;
    // Stored in ms; the device receives microseconds, e.g. 20 ms as 20000.0.
    cameraSettings().exposureHIK = ms;
}

bool VisionCameraHIK::GetExposure(int& ms) {
    ms = mExposure;
    return true;
}

void VisionCameraHIK::SetGain(int gain) {
    const oculon::SdkFunctions* sdk = cameraSdk();
    // Without a layer, the gain is not stored either.
    if (!sdk) return;
    mGain = gain;
    mGainValue = static_cast<float>(gain);
    cameraSettings().gainHIK = gain;
    if (mHandle && sdk->SetGain) sdk->SetGain(mHandle, static_cast<float>(gain));
}

void VisionCameraHIK::GainRange(int& min, int& max) {
    // These bounds are used when the device cannot report its range; the device's float range is
    // truncated to integers.
    min = 1;
    max = 255;
    const oculon::SdkFunctions* sdk = cameraSdk();
    KcsFloatValue value{};
    if (sdk && mHandle && sdk->GetGain && sdk->GetGain(mHandle, &value) == KCS_OK) {
        min = static_cast<int>(value.min);
        max = static_cast<int>(value.max);
    }
}

void VisionCameraHIK::SetRotateMode(int mode) {
    // Applies from the next photograph or display image on; GetWidth and GetHeight use it at once.
    mRotateMode = mode;
    cameraSettings().rotateModeHIK = mode;
}

void VisionCameraHIK::SetMirrorMode(int mode) {
    mMirrorMode = mode;
    cameraSettings().mirrorModeHIK = mode;
}
