// plaquet-tool camera list | camera photo OUT [--serial S] [--rotate R]
// [--mirror M] [--exposure US] [--config DIR]: what support runs at a
// factory to see whether the camera works. The camera library is loaded
// only when this verb runs (it reads its settings and looks for the camera
// layer when it loads), from the program folder by absolute path, like the
// camera layer it loads itself. It leaves the current folder alone: OUT is
// relative to where the tool was started.
#include "Verb.h"

#include "camera/CameraModule.h"
#include "camera/KivVisionCameraManager.h"
#include "camera/Oculon.h"
#include "camera/sdk/KivCameraSdk.h"
#include "platform/ProgramFolder.h"

#include <dlfcn.h>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

namespace plaquet::tool {

namespace {

constexpr const char* kOculonFile = "libOculon.so";

void* openModule(const std::string& file) {
    const std::string path = programFolder() + file;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw ToolError("camera library " + path + " not loaded: " + dlerror());
    return module;
}

template <class F> F symbol(void* module, const char* name) {
    auto f = reinterpret_cast<F>(dlsym(module, name));
    if (!f) throw ToolError(std::string("camera library lacks ") + name);
    return f;
}

struct Device {
    int index;
    KcsDeviceInfo info;
};

std::vector<Device> listDevices() {
    void* layer = openModule(KCS_MODULE_FILE);
    auto enumerate = symbol<decltype(&KCS_EnumDevices)>(layer, "KCS_EnumDevices");
    auto list = std::make_unique<KcsDeviceList>();
    if (enumerate(KCS_LAYER_GIGE | KCS_LAYER_USB, list.get()) != KCS_OK)
        throw ToolError("camera enumeration failed");
    std::vector<Device> devices;
    for (unsigned i = 0; i < list->count; ++i) devices.push_back({static_cast<int>(i), list->devices[i]});
    return devices;  // the layer module stays loaded: it never unloads
}

int cameraList(const std::vector<std::string>& args) {
    if (!args.empty()) throw ToolError("usage: plaquet-tool camera list");
    auto devices = listDevices();
    if (devices.empty()) throw ToolError("no camera found (GigE Vision or USB3 Vision)");
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Device& d : devices) {
        nlohmann::ordered_json j;
        j["index"] = d.index;
        j["vendor"] = d.info.vendor;
        j["model"] = d.info.model;
        j["serial"] = d.info.serialNumber;
        j["interface"] = d.info.layerType == KCS_LAYER_USB ? "USB3 Vision" : "GigE Vision";
        j["address"] = d.info.address;
        out.push_back(j);
    }
    std::cout << out.dump(2) << "\n";
    return 0;
}

int number(const std::string& option, const std::string& text, int lo, int hi) {
    try {
        size_t used = 0;
        long v = std::stol(text, &used);
        if (used == text.size() && v >= lo && v <= hi) return static_cast<int>(v);
    } catch (...) {
    }
    throw ToolError(option + " takes a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not \"" + text + "\"");
}

int cameraPhoto(const std::vector<std::string>& args) {
    const char* usage =
        "usage: plaquet-tool camera photo OUT [--serial S] [--rotate 0..3] [--mirror 0..3] "
        "[--exposure US] [--config DIR]";
    std::string out, serial, config;
    int rotate = -1, mirror = -1, exposureUs = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= args.size()) throw ToolError(a + " needs a value; " + usage);
            const std::string& v = args[++i];
            if (a == "--serial") serial = v;
            else if (a == "--rotate") rotate = number(a, v, 0, 3);
            else if (a == "--mirror") mirror = number(a, v, 0, 3);
            else if (a == "--exposure") exposureUs = number(a, v, 1, 10'000'000);
            else if (a == "--config") config = v;
            else throw ToolError("unknown option " + a + "; " + usage);
        } else if (out.empty()) {
            out = a;
        } else {
            throw ToolError(usage);
        }
    }
    if (out.empty()) throw ToolError(usage);
    const std::filesystem::path outPath = std::filesystem::absolute(out);

    auto devices = listDevices();
    if (devices.empty()) throw ToolError("no camera found (GigE Vision or USB3 Vision)");
    if (!serial.empty()) {
        bool listed = false;
        for (const Device& d : devices) listed = listed || serial == d.info.serialNumber;
        if (!listed) throw ToolError("no camera with serial number " + serial);
    }

    void* oculon = openModule(kOculonFile);
    auto newInstance = symbol<Oculon* (*)()>(oculon, "_ZN6Oculon11NewInstanceEv");
    auto release = symbol<void (*)(Oculon*)>(oculon, "_ZN6Oculon7ReleaseEPS_");
    auto setLanguage = symbol<void (*)(const char*, int)>(oculon, "_Z22OculonSetLanAndSetFilePKci");
    // KivVisionCameraManager::GetCamera(int), a non-virtual member.
    auto getCamera = symbol<KivVisionCamera* (*)(KivVisionCameraManager*, int)>(
        oculon, "_ZN22KivVisionCameraManager9GetCameraEi");
    setLanguage((baseFolder() + "Language/lang_en.ini").c_str(), 0);
    // With --config the settings are those of that folder, written back there
    // as the library unloads, as the program's are; without it they are read
    // from the program's folder and nothing is written.
    if (!config.empty()) {
        auto setConfigFolder = symbol<void (*)(const char*)>(oculon, "_Z21OculonSetConfigFolderPKc");
        if (!std::filesystem::is_directory(config))
            throw ToolError("--config " + config + " is no folder");
        setConfigFolder(std::filesystem::absolute(config).string().c_str());
    }

    // Camera, modes and exposure for this photograph only: the saved
    // settings are put back before the library writes
    // "CameraManagerPara.ini" as it unloads.
    auto settings = symbol<oculon::CameraSettings& (*)()>(oculon, "_ZN6oculon14cameraSettingsEv");
    const oculon::CameraSettings saved = settings();
    struct Restore {
        oculon::CameraSettings& (*settings)();
        oculon::CameraSettings saved;
        ~Restore() { settings() = saved; }
    } restore{settings, saved};
    // Without --serial: the station's camera when it is there, else the first.
    std::string name = serial;
    if (name.empty()) {
        name = devices[0].info.serialNumber;
        for (const Device& d : devices)
            if (saved.serialHIK == d.info.serialNumber) name = saved.serialHIK;
    }
    settings().serialHIK = name;

    Oculon* manager = newInstance();
    if (!manager) throw ToolError("out of memory");
    struct Releaser {
        void (*release)(Oculon*);
        Oculon* m;
        ~Releaser() { release(m); }
    } releaser{release, manager};
    manager->Initialization();
    KivVisionCamera* camera = getCamera(static_cast<KivVisionCameraManager*>(manager), 0);
    if (!camera) throw ToolError("the camera manager made no camera");
    if (!manager->DetectCameraIsConnect(0))
        throw ToolError("camera " + name + " was found but could not be opened: " +
                        manager->GetLastErrorText(0));

    int exposureAtOpen = 0;
    camera->GetExposure(exposureAtOpen);
    if (rotate >= 0) settings().rotateModeHIK = rotate;
    if (mirror >= 0) settings().mirrorModeHIK = mirror;
    camera->LoadCameraPara();
    if (exposureUs > 0) {
        // The camera manager sets exposure in whole milliseconds; frames
        // already under way are let through first.
        camera->SetExposure(std::max(1, (exposureUs + 500) / 1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + exposureUs / 500));
    }
    const int result = manager->Photographed(0);
    int w = 0, h = 0, c = 0;
    manager->GetImageSize(0, w, h, c);
    if (result != 0 || w <= 0 || h <= 0)
        throw ToolError("camera " + name + " delivered no photograph: " + manager->GetLastErrorText(0));
    std::error_code ec;
    const auto before = std::filesystem::last_write_time(outPath, ec);
    const bool existed = !ec;
    manager->SaveImage(0, outPath.wstring());
    if (exposureUs > 0) camera->SetExposure(exposureAtOpen);
    const auto after = std::filesystem::last_write_time(outPath, ec);
    if (ec || (existed && after == before))
        throw ToolError("cannot write " + outPath.string() + " (unknown image type or no such folder)");
    nlohmann::ordered_json j;
    j["file"] = outPath.string();
    j["serial"] = name;
    j["width"] = w;
    j["height"] = h;
    j["channels"] = c;
    std::cout << j.dump(2) << "\n";
    return 0;
}

int camera(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "list") return cameraList({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "photo") return cameraPhoto({args.begin() + 1, args.end()});
    throw ToolError("usage: plaquet-tool camera list | camera photo OUT [--serial S] "
                    "[--rotate 0..3] [--mirror 0..3] [--exposure US]");
}

RegisterVerb reg("camera",
                 "camera list | camera photo OUT [--serial S] [--rotate 0..3] [--mirror 0..3] "
                 "[--exposure US]",
                 camera);

}  // namespace
}  // namespace plaquet::tool
