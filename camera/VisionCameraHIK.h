// The industrial camera (GigE Vision or USB3 Vision) driven through the camera
// layer module. Without the module or a device it still works on image files
// (file mode). Frames arrive on the layer's thread into the live frame; a
// photograph is a rotated, mirrored snapshot of it stored bottom row first.
#pragma once

#include "camera/PhotoTransform.h"
#include "camera/VisionCameraImpl.h"
#include "camera/sdk/KivCameraSdk.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class OCULON_API VisionCameraHIK : public VisionCameraImpl {
public:
    VisionCameraHIK();
    ~VisionCameraHIK() override;

    bool InitCamera() override;
    bool CloseCamera(int unused) override;
    bool OpenCamera() override;
    bool StopCamera() override;
    bool IsConnected() override;
    bool LoadCameraPara() override;
    bool ApplyCameraPara() override;
    std::vector<std::string> GetDeviceNames() override;
    int GetWidth(int unused) override;
    int GetHeight(int unused) override;
    int GetChannels() override;
    int SnapToFile(const char* path) override;
    int TakePhoto() override;
    int LoadPhotoFile(const std::wstring& path, int mode) override;
    int SavePhotoFile(const std::wstring& path) override;
    int CopyDisplayImage(unsigned char* dest) override;
    int CopyPhoto(unsigned char* dest) override;
    int WaitImage() override { return 0; }
    int GetCameraType() override { return 3; }
    void SetExposure(int ms) override;
    bool GetExposure(int& ms) override;

    // For the parameter dialog.
    int Gain() const { return mGain; }
    /// Sets the gain on the device (when the camera layer is loaded) and in
    /// the settings; without the layer nothing changes.
    void SetGain(int gain);
    /// The device's gain range; 1 to 255 without the layer or a device.
    void GainRange(int& min, int& max);
    int RotateMode() const { return mRotateMode; }
    void SetRotateMode(int mode);
    int MirrorMode() const { return mMirrorMode; }
    void SetMirrorMode(int mode);
    bool IsGrabbing() const { return mGrabbing; }
    bool IsFileMode() const { return mFileMode != 0; }
    /// Exposure and gain exactly as the device reported them when it opened
    /// or as last set (the millisecond and integer values are truncated).
    float ExposureUs() const { return mExposureUs; }
    float GainValue() const { return mGainValue; }
    /// Puts back an exposure and a gain read earlier, exactly, on the device
    /// and in the settings (the dialog's Cancel).
    void RestoreExposure(float us, int ms);
    void RestoreGain(float value, int gain);

    /// Why the last photograph or opening failed, for the operator; "" when
    /// it worked.
    std::string LastErrorText() const;
    /// Serial number of the camera this object uses ("" until one is chosen).
    std::string Serial() const { return mSerial; }
    /// The devices the camera layer lists now (a fresh search).
    std::vector<KcsDeviceInfo> ListDevices();
    /// The operator's choice: use the camera with `serial` from now on (kept
    /// in the settings); it is opened at once. False when it cannot be opened.
    bool UseSerial(const std::string& serial);

    /// Module-wide frame state: 0 no frame since the library loaded, 1 frames
    /// arrive, 2 a photograph has been taken.
    static int FrameState();
    /// Frames copied into live frames / dropped for a wrong size (all cameras).
    static uint64_t FramesCopied();
    static uint64_t FramesDropped();
    /// Of the last frame copied: nanoseconds from its completion in the
    /// camera layer (before the conversion to BGR) and from its first packet
    /// to the end of the copy into the live frame.
    static void LastFrameLatency(uint64_t& fromCompleteNs, uint64_t& fromFirstPacketNs);

private:
    static void onFrame(unsigned char* bgr, const KcsFrameInfo* info, void* user);
    int takePhoto(bool wait);
    bool deviceAnswers();
    void destroyHandle();
    /// Index in mDevices of this camera's device (by serial number; the
    /// first one when no serial is chosen yet), or -1. Lists the devices
    /// again unless the list is fresh.
    int chooseDevice();
    /// Opens this camera's device again when it is not open or stopped
    /// answering; 0, -1 no device listed at all, -2 (with the reason) a
    /// device is listed but this camera cannot be used.
    int ensureOpen();
    void setLastError(std::string text);
    KcsStreamStats streamStats();

    int mFileMode = 0;
    KcsHandle mHandle = nullptr;
    std::unique_ptr<KcsDeviceList> mDevices;
    int mSensorWidth = 0;
    int mSensorHeight = 0;
    int mGain = 0;
    int mRotateMode = 0;
    int mMirrorMode = 0;
    float mExposureUs = 0;
    float mGainValue = 0;
    std::string mSerial;
    /// Serials listed when this camera's was not (for the message).
    std::string mOthersListed;
    std::chrono::steady_clock::time_point mListedAt{};
    mutable std::mutex mErrorLock;
    std::string mLastError;

    // Written by the layer's thread in onFrame, read by TakePhoto and
    // CopyDisplayImage; sized when the camera opens, while no frame arrives.
    std::mutex mLiveLock;
    std::vector<uint8_t> mLive;
    int mLiveWidth = 0;
    int mLiveHeight = 0;
    std::atomic<bool> mFrameSinceOpen{false};
    // Of the frame in mLive: when its first packet arrived (CLOCK_REALTIME ns,
    // 0 when the layer does not say) and how many frames were copied so far.
    uint64_t mLiveArrivedNs = 0;
    uint64_t mLiveCopies = 0;
    // When the last frame was copied (steady clock, ns): a stream that
    // delivers shows the device is there without asking it.
    std::atomic<int64_t> mLastFrameSteadyNs{0};
    std::condition_variable mLiveCv;

    std::mutex mPhotoLock;
    oculon::PhotoImage mPhoto;
    // The last photograph failed: the image size is 0 x 0 until one works,
    // so no caller sizes a buffer for a picture that is not there.
    std::atomic<bool> mPhotoFailed{false};
};
