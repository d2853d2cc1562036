// Module-wide state of the camera library, and what happens when the library
// loads and unloads.
#include "camera/CameraModule.h"

#include "camera/CameraSdk.h"
#include "camera/Oculon.h"
#include "libs/langini/LangTexts.h"
#include "platform/IniDocument.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace oculon {

namespace {
constexpr std::string_view kSection = "CameraPara";
constexpr const char* kSettingsFile = "CameraManagerPara.ini";

void showMessage(const std::string& text) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QString t = QString::fromStdString(text);
        auto show = [t] { QMessageBox::information(QApplication::activeWindow(), QString(), t); };
        // Camera work runs on worker threads while the window waits in its
        // event loop: the box is shown by the window's thread.
        if (QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

// The configuration folder the program named (OculonSetConfigFolder), or "".
std::string& configFolderOverride() {
    static std::string folder;
    return folder;
}

// Library load: the settings are read from the program folder; unload
// writes them back into the configuration folder the program named, and
// releases the camera layer. A process that named none (a tool, a test)
// writes nothing: it must not leave a settings file in the program folder.
// The current folder is left as it is: it belongs to the program, whose
// relative paths (files named on its command line) would otherwise point
// into the program folder. Every file of this library and of the
// calibration dialog is named by its full path.
struct ModuleLifetime {
    ModuleLifetime() {
        const std::string folder = plaquet::programFolder();
        // An installed program keeps its settings in the user's folder; until
        // the first write there, the program folder's file holds them.
        std::error_code ec;
        const std::string path = cameraSettingsPath();
        cameraSettings() = readCameraSettings(std::filesystem::exists(path, ec)
                                                  ? path
                                                  : folder + kSettingsFile);
    }
    ~ModuleLifetime() {
        // The program made its folder; one that is gone by now (a test's
        // folder, removed) is not made again.
        std::error_code ec;
        if (!configFolderOverride().empty() &&
            std::filesystem::is_directory(configFolderOverride(), ec)) {
            if (!writeCameraSettings(cameraSettingsPath(), cameraSettings()))
                std::fprintf(stderr, "camera library: %s could not be written\n",
                             cameraSettingsPath().c_str());
        }
        releaseCameraSdk();
    }
};
}  // namespace

CameraSettings& cameraSettings() {
    static CameraSettings settings;
    return settings;
}

std::string cameraSettingsPath() {
    const std::string& folder = configFolderOverride();
    if (!folder.empty())
        return folder + kSettingsFile;
    return plaquet::userConfigFolder(plaquet::programFolder()) + kSettingsFile;
}

CameraSettings readCameraSettings(const std::string& path) {
    const plaquet::IniDocument doc = plaquet::IniDocument::load(path);
    auto read = [&](std::string_view key, int def) {
        auto v = doc.value(kSection, key);
        if (!v) return def;
        try {
            size_t used = 0;
            long n = std::stol(*v, &used, 10);
            return used ? static_cast<int>(std::clamp<long>(n, INT32_MIN, INT32_MAX)) : def;
        } catch (...) {
            return def;
        }
    };
    CameraSettings s;
    s.curCameraType = read("curCameraType", s.curCameraType);
    s.exposureHIK = read("exposureHIK", s.exposureHIK);
    s.gainHIK = read("gainHIK", s.gainHIK);
    s.rotateModeHIK = read("rotateModeHIK", s.rotateModeHIK);
    s.mirrorModeHIK = read("mirrorModeHIK", s.mirrorModeHIK);
    s.serialHIK = doc.value(kSection, "serialHIK").value_or(std::string());
    s.frameTimeoutMs = std::clamp(read("frameTimeoutMs", s.frameTimeoutMs), 100, 60000);
    return s;
}

bool writeCameraSettings(const std::string& path, const CameraSettings& s) {
    plaquet::IniDocument doc = plaquet::IniDocument::load(path);
    if (!doc.writable()) return false;
    doc.setValue(kSection, "curCameraType", std::to_string(s.curCameraType));
    doc.setValue(kSection, "exposureHIK", std::to_string(s.exposureHIK));
    doc.setValue(kSection, "gainHIK", std::to_string(s.gainHIK));
    doc.setValue(kSection, "rotateModeHIK", std::to_string(s.rotateModeHIK));
    doc.setValue(kSection, "mirrorModeHIK", std::to_string(s.mirrorModeHIK));
    doc.setValue(kSection, "serialHIK", s.serialHIK);
    doc.setValue(kSection, "frameTimeoutMs", std::to_string(s.frameTimeoutMs));
    return doc.save(path);
}

langini::LangTexts& cameraTexts() {
    static langini::LangTexts texts;
    return texts;
}

std::string cameraText(int id) { return cameraTexts().Text(id); }

std::function<void(const std::string&)>& cameraMessage() {
    static std::function<void(const std::string&)> message = showMessage;
    return message;
}

}  // namespace oculon

void OculonSetLanAndSetFile(const char* path, int) {
    if (!path || std::string_view(path).size() <= 2) return;
    oculon::cameraTexts().Load(path, "CameraManager");
    oculon::cameraTexts().SetMissingReturnsId(true);
}

void OculonSetConfigFolder(const char* folder) {
    if (!folder || !*folder) return;
    std::string f = folder;
    if (f.back() != '/') f += '/';
    oculon::configFolderOverride() = f;
    std::error_code ec;
    if (std::filesystem::exists(oculon::cameraSettingsPath(), ec))
        oculon::cameraSettings() = oculon::readCameraSettings(oculon::cameraSettingsPath());
}

namespace {
oculon::ModuleLifetime gLifetime;
}
