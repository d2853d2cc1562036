// The industrial camera (GigE Vision or USB3 Vision) driven through the camera
// layer module. Without the module or a device it still works on image files
// (file mode). Frames arrive on the layer's thread into the live frame; a
// photograph is a rotated, mirrored snapshot of it stored bottom row first.
#pragma once

#include "camera/PhotoTransform.h"
#include "camera/VisionCameraImpl.h"
#include "camera/sdk/KivCameraSdk.h"

#include <atomic>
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

    int mFileMode = 0;
    KcsHandle mHandle = nullptr;
    std::unique_ptr<KcsDeviceList> mDevices;
    int mSensorWidth = 0;
    int mSensorHeight = 0;
    int mGain = 0;
    int mRotateMode = 0;
    int mMirrorMode = 0;

    // Written by the layer's thread in onFrame, read by TakePhoto and
    // CopyDisplayImage; sized when the camera opens, while no frame arrives.
    std::mutex mLiveLock;
    std::vector<uint8_t> mLive;
    int mLiveWidth = 0;
    int mLiveHeight = 0;
    std::atomic<bool> mFrameSinceOpen{false};

    std::mutex mPhotoLock;
    oculon::PhotoImage mPhoto;
};
