// The camera manager: the cameras it found (index = camera number) and the
// settings of "CameraManagerPara.ini".
#pragma once

#include <string>
#include <vector>

#include "camera/KivVisionCamera.h"
#include "camera/Oculon.h"

class OCULON_API KivVisionCameraManager : public Oculon {
public:
    KivVisionCameraManager();

    bool Initialization() override;
    bool UnInitialization() override;
    void DetectCamera() override;
    bool ReadSystemCFG() override;
    bool WriteSystemCFG() override;
    int GetStopTime() override;
    void SetStopTime(int stopTime) override;
    void GetImageSize(int camera, int& width, int& height, int& channels) override;
    int GetCameraCount() override;
    int Photographed(int camera) override;
    int GetImageBufferDisplay(int camera, unsigned char* dest) override;
    int GetImageBuffer(int camera, unsigned char* dest) override;
    int CameraParaSetting(int camera) override;
    int SaveImage(int camera, const std::wstring& path) override;
    int ReadImage(int camera, const std::wstring& path, int mode) override;
    bool DetectCameraIsConnect(int camera) override;
    ~KivVisionCameraManager() override;
    std::string GetLastErrorText(int camera) override;

    /// The camera object, null for an invalid number.
    KivVisionCamera* GetCamera(int camera);
    /// Takes a photograph and saves it in one step.
    int SaveImageFile(int camera, const char* path);
    /// Waits for the image of each of the first `names.size()` cameras.
    int WaitAllImageOver(const std::vector<std::string>& names);

private:
    KivVisionCamera* CreateCamera();
    KivVisionCamera* FindCameraByPos(short x, short y);
    bool validCamera(int camera) const;

    std::vector<KivVisionCamera*> mCameras;
    int mStopTime = 200;
    int mSearchCount = 1;
    int mCameraType = 3;
};
