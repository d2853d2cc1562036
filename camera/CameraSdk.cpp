// Loading the camera layer module by absolute path with dlopen.
#include "camera/CameraSdk.h"

#include "platform/ProgramFolder.h"

#include <dlfcn.h>
#include <cstdio>

namespace oculon {

namespace {
// This is null while no module is loaded; every function below tests it first.
void* gModule = nullptr;
SdkFunctions gFunctions;
std::string gPath;

// dlsym gives null for a name the module lacks, so that function's slot stays null and callers
// must check it.
template <class F> void lookUp(F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(gModule, name));
}
}  // namespace

std::string cameraSdkPath() {
    // When no path was set, KCS_MODULE_FILE is appended directly to the program folder.
    return gPath.empty() ? plaquet::programFolder() + KCS_MODULE_FILE : gPath;
}

void setCameraSdkPath(std::string absolutePath) { gPath = std::move(absolutePath); }

bool loadCameraSdk() {
    // This early return does not read the path again, so a path set while the module is loaded
    // takes effect only after releaseCameraSdk.
    if (gModule) return true;
    const std::string path = cameraSdkPath();
    // Only ever an absolute path: a bare name would search the library path.
    if (path.empty() || path.front() != '/') return false;
    // RTLD_NOW resolves all of the module's references at once, so a missing dependency fails here
    // rather than on a later camera call. RTLD_LOCAL keeps its symbols from resolving those of
    // libraries loaded afterwards.
    gModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gModule) {
        if (const char* why = dlerror()) std::fprintf(stderr, "camera layer not loaded: %s\n", why);
        return false;
    }
    SdkFunctions& f = gFunctions;
    lookUp(f.EnumDevices, "KCS_EnumDevices");
    lookUp(f.CreateHandle, "KCS_CreateHandle");
    lookUp(f.GetDeviceInfo, "KCS_GetDeviceInfo");
    lookUp(f.DestroyHandle, "KCS_DestroyHandle");
    lookUp(f.GetIntValue, "KCS_GetIntValue");
    lookUp(f.OpenDevice, "KCS_OpenDevice");
    lookUp(f.SetEnumValue, "KCS_SetEnumValue");
    lookUp(f.GetEnumValue, "KCS_GetEnumValue");
    lookUp(f.GetOptimalPacketSize, "KCS_GetOptimalPacketSize");
    lookUp(f.SetIntValue, "KCS_SetIntValue");
    lookUp(f.SetBalanceWhiteAuto, "KCS_SetBalanceWhiteAuto");
    lookUp(f.StartGrabbing, "KCS_StartGrabbing");
    lookUp(f.StopGrabbing, "KCS_StopGrabbing");
    lookUp(f.CloseDevice, "KCS_CloseDevice");
    lookUp(f.SetGain, "KCS_SetGain");
    lookUp(f.SetExposureTime, "KCS_SetExposureTime");
    lookUp(f.GetExposureTime, "KCS_GetExposureTime");
    lookUp(f.GetGain, "KCS_GetGain");
    lookUp(f.SetEnumValueByString, "KCS_SetEnumValueByString");
    lookUp(f.GetEnumValueString, "KCS_GetEnumValueString");
    lookUp(f.GetStreamStats, "KCS_GetStreamStats");
    lookUp(f.GetLastErrorText, "KCS_GetLastErrorText");
    lookUp(f.GetPixelFormatName, "KCS_GetPixelFormatName");
    return true;
}

void releaseCameraSdk() {
    if (!gModule) return;
    dlclose(gModule);
    gModule = nullptr;
    // Resetting the table keeps no pointers into the unloaded module.
    gFunctions = SdkFunctions{};
}

const SdkFunctions* cameraSdk() { return gModule ? &gFunctions : nullptr; }

// This finds names that the SdkFunctions table does not hold.
void* cameraSdkSymbol(const char* name) { return gModule ? dlsym(gModule, name) : nullptr; }

}  // namespace oculon
