// The camera manager's object interface, as the calibration dialog library
// sees it: create a manager, take photographs from camera 0, hand out their
// pixels, read and write them as image files, open the camera parameters.
//
// Results: camera operations return 0 for success and -1 for failures; state
// queries return booleans. Pixel buffers are allocated by the caller with
// width x height x channels bytes (BGR for three channels, bottom row first).
#pragma once

#include <string>
#include <vector>

#include "camera/OculonExport.h"

class OCULON_API Oculon {
public:
    /// A new manager (a `KivVisionCameraManager`); null when memory runs out.
    /// The caller then calls `Initialization`.
    static Oculon* NewInstance();
    /// `UnInitialization`, then deletes the manager. Null is ignored.
    static void Release(Oculon* manager);

    virtual bool Initialization() = 0;
    virtual bool UnInitialization() = 0;
    virtual void DetectCamera() = 0;
    virtual bool ReadSystemCFG() = 0;
    virtual bool WriteSystemCFG() = 0;
    virtual int GetStopTime() = 0;
    virtual void SetStopTime(int stopTime) = 0;
    /// Width, height and channels of the camera's current photograph; an
    /// invalid camera number leaves the outputs unchanged.
    virtual void GetImageSize(int camera, int& width, int& height, int& channels) = 0;
    virtual int GetCameraCount() = 0;
    /// Takes a photograph: a frame that started after the call. 0; -1 no
    /// camera is listed at all (an image file may stand in); -2 a camera is
    /// there but gave no picture (GetLastErrorText says why). After a
    /// failure the photograph is empty: no older picture is handed out.
    virtual int Photographed(int camera) = 0;
    /// The live frame, rotated and mirrored like a photograph, top row first.
    virtual int GetImageBufferDisplay(int camera, unsigned char* dest) = 0;
    /// The photograph, bottom row first; `dest` holds the size `GetImageSize`
    /// reports.
    virtual int GetImageBuffer(int camera, unsigned char* dest) = 0;
    /// Shows the camera parameter dialog modally.
    virtual int CameraParaSetting(int camera) = 0;
    virtual int SaveImage(int camera, const std::wstring& path) = 0;
    virtual int ReadImage(int camera, const std::wstring& path, int mode) = 0;
    virtual bool DetectCameraIsConnect(int camera) = 0;
    virtual ~Oculon() = default;
    /// Why the camera's last photograph or opening failed, in the language
    /// of the texts loaded; "" when it worked or the number is invalid.
    virtual std::string GetLastErrorText(int camera) = 0;
};

/// Loads the texts of section "CameraManager" from the language file at
/// `path` (a file-system path, UTF-8 on this system); from then on a missing
/// text shows its id. Null or a path of 2 characters or fewer is ignored; the
/// second argument is accepted and ignored.
OCULON_API void OculonSetLanAndSetFile(const char* path, int unused = 0);

/// Keeps "CameraManagerPara.ini" in `folder` (a file-system path) from now on:
/// its settings are read from there when the file exists (else the ones read
/// so far stay) and written there when the library unloads. Without a call
/// the library writes no settings file. Null or empty is ignored.
OCULON_API void OculonSetConfigFolder(const char* folder);
