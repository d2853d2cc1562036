// Default behaviour of a camera: what a camera type does not override.
#pragma once

#include "camera/KivVisionCamera.h"

// Each method has a default that touches no hardware: lifecycle and parameter calls report
// success, while copies and photographs report 0 and write nothing. A camera type overrides only
// what it actually does.
class OCULON_API VisionCameraImpl : public KivVisionCamera {
public:
    bool InitCamera() override { return true; }
    bool CloseCamera(int) override { return true; }
    bool OpenCamera() override { return true; }
    bool StopCamera() override { return true; }
    // Connection is read from mGrabbing, which this base class only initialises to false; only a
    // derived type can change it.
    bool IsConnected() override { return mGrabbing; }
    bool LoadCameraPara() override { return true; }
    bool ApplyCameraPara() override { return true; }
    std::vector<std::string> GetDeviceNames() override { return {}; }
    int GetWidth(int) override { return mWidth; }
    int GetHeight(int) override { return mHeight; }
    int GetChannels() override { return 0; }
    bool IsColor() override { return mColor; }
    std::string GetName() override { return mName; }
    // This goes through the virtual IsConnected, so a type that overrides that method changes this
    // result too. It returns 0 when connected and 1 otherwise, and never writes the path.
    int SnapToFile(const char*) override { return IsConnected() ? 0 : 1; }
    int TakePhoto() override { return 0; }
    int LoadPhotoFile(const std::wstring&, int) override { return 0; }
    int SavePhotoFile(const std::wstring&) override { return 0; }
    int CopyDisplayImage(unsigned char*) override { return 0; }
    int CopyPhoto(unsigned char*) override { return 0; }
    int WaitImage() override { return 0; }
    int Reserved20() override { return 0; }
    int GetIndex() override { return mIndex; }
    void SetIndex(int index) override { mIndex = index; }
    void GetPos(short& x, short& y) override {
        x = mPosX;
        y = mPosY;
    }
    void SetPos(short x, short y) override {
        mPosX = x;
        mPosY = y;
    }
    int GetTag() override { return mTag; }
    void SetTag(int tag) override { mTag = tag; }
    int GetCameraType() override { return 0; }
    ~VisionCameraImpl() override = default;
    // The exposure in milliseconds is only stored in mExposure and handed back unchanged, so
    // GetExposure always succeeds.
    void SetExposure(int ms) override { mExposure = ms; }
    bool GetExposure(int& ms) override {
        ms = mExposure;
        return true;
    }
    bool Reserved31() override { return true; }
    bool Reserved32() override { return true; }

protected:
    int mIndex = 0;
    short mPosX = 0;
    short mPosY = 0;
    int mTag = 0;
    std::string mName;
    bool mGrabbing = false;
    bool mColor = false;
    int mWidth = 0;
    int mHeight = 0;
    int mExposure = 0;
};
