// The camera manager (first cut: no camera is found yet).
#include "camera/KivVisionCameraManager.h"

#include <cstdio>
#include <new>

Oculon* Oculon::NewInstance() { return new (std::nothrow) KivVisionCameraManager(); }

void Oculon::Release(Oculon* manager) {
    if (!manager) return;
    manager->UnInitialization();
    delete manager;
}

void OculonSetLanAndSetFile(const char*, int) {}

KivVisionCameraManager::KivVisionCameraManager() = default;
KivVisionCameraManager::~KivVisionCameraManager() { UnInitialization(); }

bool KivVisionCameraManager::validCamera(int camera) const {
    return camera >= 0 && camera < static_cast<int>(mCameras.size());
}

bool KivVisionCameraManager::Initialization() {
    UnInitialization();
    ReadSystemCFG();
    DetectCamera();
    return true;
}

bool KivVisionCameraManager::UnInitialization() {
    for (KivVisionCamera* camera : mCameras) {
        camera->CloseCamera(0);
        delete camera;
    }
    mCameras.clear();
    return true;
}

void KivVisionCameraManager::DetectCamera() {}
bool KivVisionCameraManager::ReadSystemCFG() { return true; }
bool KivVisionCameraManager::WriteSystemCFG() { return true; }
int KivVisionCameraManager::GetStopTime() { return mStopTime; }
void KivVisionCameraManager::SetStopTime(int stopTime) { mStopTime = stopTime; }

void KivVisionCameraManager::GetImageSize(int camera, int& width, int& height, int& channels) {
    if (!validCamera(camera)) {
        std::printf("GetImageSize Input %d index", camera);
        return;
    }
    width = mCameras[camera]->GetWidth(0);
    height = mCameras[camera]->GetHeight(0);
    channels = mCameras[camera]->GetChannels();
}

int KivVisionCameraManager::GetCameraCount() { return static_cast<int>(mCameras.size()); }
int KivVisionCameraManager::Photographed(int camera) { return validCamera(camera) ? -1 : -1; }
int KivVisionCameraManager::GetImageBufferDisplay(int, unsigned char*) { return -1; }
int KivVisionCameraManager::GetImageBuffer(int, unsigned char*) { return -1; }
int KivVisionCameraManager::CameraParaSetting(int) { return -1; }
int KivVisionCameraManager::SaveImage(int, const std::wstring&) { return -1; }
int KivVisionCameraManager::ReadImage(int, const std::wstring&, int) { return -1; }
bool KivVisionCameraManager::DetectCameraIsConnect(int) { return false; }

KivVisionCamera* KivVisionCameraManager::GetCamera(int camera) {
    return validCamera(camera) ? mCameras[camera] : nullptr;
}
int KivVisionCameraManager::SaveImageFile(int, const char*) { return -1; }
int KivVisionCameraManager::WaitAllImageOver(const std::vector<std::string>&) { return 0; }
KivVisionCamera* KivVisionCameraManager::CreateCamera() { return nullptr; }
KivVisionCamera* KivVisionCameraManager::FindCameraByPos(short, short) { return nullptr; }
