// The camera manager: one camera object per camera number, the settings file,
// and the manager's answers for invalid camera numbers.
#include "camera/KivVisionCameraManager.h"

#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"
#include "camera/VisionCameraHIK.h"
#include "camera/ui/CDialogCameraHIK.h"

#include <QApplication>

#include <cstdio>
#include <new>

namespace {
// Camera type number for which the industrial camera class is created, and the only type whose
// objects are cast to VisionCameraHIK here.
constexpr int kTypeHIK = 3;
constexpr int kTextOpenFailed = 10007;
}  // namespace

// Uses nothrow new, so running out of memory yields null instead of an exception.
Oculon* Oculon::NewInstance() { return new (std::nothrow) KivVisionCameraManager(); }

void Oculon::Release(Oculon* manager) {
    if (!manager) return;
    // Closes and deletes every camera before the manager goes; the destructor's own
    // UnInitialization then finds an empty list.
    manager->UnInitialization();
    delete manager;
}

KivVisionCameraManager::KivVisionCameraManager() = default;
KivVisionCameraManager::~KivVisionCameraManager() { UnInitialization(); }

// Valid numbers are 0 to count - 1; with the single detected camera only 0 passes, and -1 or 1 are
// rejected.
bool KivVisionCameraManager::validCamera(int camera) const {
    return camera >= 0 && camera < static_cast<int>(mCameras.size());
}

bool KivVisionCameraManager::Initialization() {
    // The camera layer is loaded before any camera is made, so the camera objects can find it.
    // Cameras from an earlier call are dropped so repeated calls do not stack them, and settings
    // are read before detection. Always returns true.
    oculon::loadCameraSdk();
    UnInitialization();
    ReadSystemCFG();
    DetectCamera();
    return true;
}

bool KivVisionCameraManager::UnInitialization() {
    // The list owns its cameras: each is closed, then deleted, and the list is emptied so a second
    // call does nothing.
    for (KivVisionCamera* camera : mCameras) {
        camera->CloseCamera(0);
        delete camera;
    }
    mCameras.clear();
    return true;
}

void KivVisionCameraManager::DetectCamera() {
    // Every camera type is the industrial camera for now.
    KivVisionCamera* camera = new VisionCameraHIK();
    camera->InitCamera();
    // Opening reads the chosen serial and exposure from the shared settings, so ReadSystemCFG has
    // already run.
    if (!camera->OpenCamera()) {
        // The reason when there is one (a pixel format that cannot be shown,
        // only another camera than this station's), else "not connected".
        const std::string why = static_cast<VisionCameraHIK*>(camera)->LastErrorText();
        oculon::cameraMessage()(why.empty() ? oculon::cameraText(kTextOpenFailed) : why);
    }
    // Added even when opening failed, so the count stays 1 and later calls such as Photographed
    // can look for the camera again.
    mCameras.push_back(camera);
}

std::string KivVisionCameraManager::GetLastErrorText(int camera) {
    // Only cameras of type kTypeHIK carry an error text; other types and invalid numbers give "".
    if (!validCamera(camera) || mCameras[camera]->GetCameraType() != kTypeHIK) return {};
    return static_cast<VisionCameraHIK*>(mCameras[camera])->LastErrorText();
}

KivVisionCamera* KivVisionCameraManager::CreateCamera() {
    // Returns null for any other configured type, or when memory runs out.
    return mCameraType == kTypeHIK ? new (std::nothrow) VisionCameraHIK() : nullptr;
}

bool KivVisionCameraManager::ReadSystemCFG() {
    // Copies the type from the shared settings; WriteSystemCFG copies it back.
    mCameraType = oculon::cameraSettings().curCameraType;
    return true;
}

bool KivVisionCameraManager::WriteSystemCFG() {
    oculon::cameraSettings().curCameraType = mCameraType;
    return true;
}

int KivVisionCameraManager::GetStopTime() { return mStopTime; }
void KivVisionCameraManager::SetStopTime(int stopTime) { mStopTime = stopTime; }

void KivVisionCameraManager::GetImageSize(int camera, int& width, int& height, int& channels) {
    if (!validCamera(camera)) {
        // The outputs are left untouched; only a line on stderr reports the bad number.
        std::fprintf(stderr, "GetImageSize Input %d index\n", camera);
        return;
    }
    width = mCameras[camera]->GetWidth(0);
    height = mCameras[camera]->GetHeight(0);
    channels = mCameras[camera]->GetChannels();
}

int KivVisionCameraManager::GetCameraCount() { return static_cast<int>(mCameras.size()); }

int KivVisionCameraManager::Photographed(int camera) {
    if (!validCamera(camera)) return -1;
    // Passes on the camera's code: 0, -1 or -2.
    return mCameras[camera]->TakePhoto();
}

int KivVisionCameraManager::GetImageBufferDisplay(int camera, unsigned char* dest) {
    if (!validCamera(camera)) return -1;
    // For the industrial camera, IsConnected reopens a camera that is not grabbing, so this check
    // can take a while.
    if (!mCameras[camera]->IsConnected()) return -1;
    return mCameras[camera]->CopyDisplayImage(dest) == 0 ? 0 : -1;
}

int KivVisionCameraManager::GetImageBuffer(int camera, unsigned char* dest) {
    if (!validCamera(camera)) return -1;
    if (!mCameras[camera]->IsConnected()) return -1;
    return mCameras[camera]->CopyPhoto(dest) == 0 ? 0 : -1;
}

int KivVisionCameraManager::CameraParaSetting(int camera) {
    if (!validCamera(camera) || !mCameras[camera]) return -1;
    if (mCameras[camera]->GetCameraType() == kTypeHIK) {
        // Over the window that asked (the calibration window, modal itself):
        // kept above it and never behind it.
        CDialogCameraHIK dialog(static_cast<VisionCameraHIK*>(mCameras[camera]),
                                QApplication::activeModalWidget());
        CDialogCameraHIK::runModal()(dialog);
    }
    return 0;
}

int KivVisionCameraManager::SaveImage(int camera, const std::wstring& path) {
    if (!validCamera(camera)) return -1;
    // The camera's own result is not passed on; a valid number always gives 0.
    mCameras[camera]->SavePhotoFile(path);
    return 0;
}

int KivVisionCameraManager::ReadImage(int camera, const std::wstring& path, int) {
    if (!validCamera(camera)) return -1;
    // The mode argument is not used; mode 1 is always passed, which puts the industrial camera
    // into file mode.
    mCameras[camera]->LoadPhotoFile(path, 1);
    return 0;
}

bool KivVisionCameraManager::DetectCameraIsConnect(int camera) {
    if (!validCamera(camera)) return false;
    return mCameras[camera]->IsConnected();
}

KivVisionCamera* KivVisionCameraManager::GetCamera(int camera) {
    return validCamera(camera) ? mCameras[camera] : nullptr;
}

int KivVisionCameraManager::SaveImageFile(int camera, const char* path) {
    // Rejects a null or empty path before any photograph is taken; the bounds are the same as
    // validCamera's.
    if (!path || !*path || camera < 0 || camera >= static_cast<int>(mCameras.size())) return -1;
    return mCameras[camera]->SnapToFile(path);
}

int KivVisionCameraManager::WaitAllImageOver(const std::vector<std::string>& names) {
    // Only the size of names counts: it limits how many of the first cameras are waited on.
    for (size_t i = 0; i < names.size() && i < mCameras.size(); ++i) mCameras[i]->WaitImage();
    return 0;
}

KivVisionCamera* KivVisionCameraManager::FindCameraByPos(short x, short y) {
    // Coordinates with the sign bit set, i.e. negative ones, match no camera.
    if ((x & 0x8000) || (y & 0x8000)) return nullptr;
    // Searches only the first mSearchCount cameras, 1 by default.
    const int n = std::min<int>(mSearchCount, static_cast<int>(mCameras.size()));
    for (int i = 0; i < n; ++i) {
        short px = 0, py = 0;
        mCameras[i]->GetPos(px, py);
        if (px == x && py == y) return mCameras[i];
    }
    return nullptr;
}
