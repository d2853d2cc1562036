// State the camera library keeps for the whole process: the settings of
// "CameraManagerPara.ini", the language texts of section "CameraManager",
// and the way messages reach the user.
#pragma once

#include "camera/OculonExport.h"

#include <functional>
#include <string>

namespace langini {
class LangTexts;
}

namespace oculon {

struct CameraSettings {
    int curCameraType = 3;
    int exposureHIK = 0;  // ms
    int gainHIK = 0;
    int rotateModeHIK = 0;
    int mirrorModeHIK = 0;
    /// Serial number of the camera the station uses: after it is unplugged
    /// only that camera is taken again; another one only when the operator
    /// chooses it. Empty: the first camera found becomes the station's.
    std::string serialHIK;
    /// How long a photograph waits for a frame that starts after the request.
    int frameTimeoutMs = 3000;
};

/// The module-wide settings, read when the library loads and written when it
/// unloads (only when the program named its configuration folder).
OCULON_API CameraSettings& cameraSettings();
/// "CameraManagerPara.ini" in the folder OculonSetConfigFolder named; without
/// one, in the program folder, or in the user's settings folder when the
/// program folder is not writable (an installed program).
OCULON_API std::string cameraSettingsPath();
/// Missing keys (or a missing file) give the defaults.
OCULON_API CameraSettings readCameraSettings(const std::string& path);
/// Writes the five keys of section "CameraPara" in one atomic write.
OCULON_API bool writeCameraSettings(const std::string& path, const CameraSettings& settings);

OCULON_API langini::LangTexts& cameraTexts();
OCULON_API std::string cameraText(int id);

/// Shows a message to the user: a message box when the process has a
/// QApplication, else one line on stderr. Replaceable (tests count calls).
OCULON_API std::function<void(const std::string&)>& cameraMessage();

}  // namespace oculon
