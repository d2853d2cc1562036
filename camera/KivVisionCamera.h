// One camera behind the camera manager: opening it, its live frame, the
// photograph taken from it (rotated, mirrored, bottom row first) and the
// photograph as an image file. Virtual operations are declared in the order
// callers index them.
#pragma once

#include <string>
#include <vector>

#include "camera/OculonExport.h"

class OCULON_API KivVisionCamera {
public:
    virtual bool InitCamera() = 0;
    virtual bool CloseCamera(int unused) = 0;
    virtual bool OpenCamera() = 0;
    virtual bool StopCamera() = 0;
    virtual bool IsConnected() = 0;
    virtual bool LoadCameraPara() = 0;
    virtual bool ApplyCameraPara() = 0;
    /// Serial numbers of the devices the camera layer lists.
    virtual std::vector<std::string> GetDeviceNames() = 0;
    virtual int GetWidth(int unused) = 0;
    virtual int GetHeight(int unused) = 0;
    virtual int GetChannels() = 0;
    virtual bool IsColor() = 0;
    virtual std::string GetName() = 0;
    virtual int SnapToFile(const char* path) = 0;
    virtual int TakePhoto() = 0;
    virtual int LoadPhotoFile(const std::wstring& path, int mode) = 0;
    virtual int SavePhotoFile(const std::wstring& path) = 0;
    virtual int CopyDisplayImage(unsigned char* dest) = 0;
    virtual int CopyPhoto(unsigned char* dest) = 0;
    virtual int WaitImage() = 0;
    virtual int Reserved20() = 0;
    virtual int GetIndex() = 0;
    virtual void SetIndex(int index) = 0;
    virtual void GetPos(short& x, short& y) = 0;
    virtual void SetPos(short x, short y) = 0;
    virtual int GetTag() = 0;
    virtual void SetTag(int tag) = 0;
    virtual int GetCameraType() = 0;
    virtual ~KivVisionCamera() = default;
    /// Exposure time in milliseconds.
    virtual void SetExposure(int ms) = 0;
    virtual bool GetExposure(int& ms) = 0;
    virtual bool Reserved31() = 0;
    virtual bool Reserved32() = 0;
};
