// The camera layer module, loaded at run time from the program folder by its
// absolute path: a machine without it runs the cameras in file mode.
#pragma once

#include "camera/OculonExport.h"
#include "camera/sdk/KivCameraSdk.h"

#include <string>

namespace oculon {

struct SdkFunctions {
    decltype(&KCS_EnumDevices) EnumDevices = nullptr;
    decltype(&KCS_CreateHandle) CreateHandle = nullptr;
    decltype(&KCS_GetDeviceInfo) GetDeviceInfo = nullptr;
    decltype(&KCS_DestroyHandle) DestroyHandle = nullptr;
    decltype(&KCS_GetIntValue) GetIntValue = nullptr;
    decltype(&KCS_OpenDevice) OpenDevice = nullptr;
    decltype(&KCS_SetEnumValue) SetEnumValue = nullptr;
    decltype(&KCS_GetEnumValue) GetEnumValue = nullptr;
    decltype(&KCS_GetOptimalPacketSize) GetOptimalPacketSize = nullptr;
    decltype(&KCS_SetIntValue) SetIntValue = nullptr;
    decltype(&KCS_SetBalanceWhiteAuto) SetBalanceWhiteAuto = nullptr;
    decltype(&KCS_StartGrabbing) StartGrabbing = nullptr;
    decltype(&KCS_StopGrabbing) StopGrabbing = nullptr;
    decltype(&KCS_CloseDevice) CloseDevice = nullptr;
    decltype(&KCS_SetGain) SetGain = nullptr;
    decltype(&KCS_SetExposureTime) SetExposureTime = nullptr;
    decltype(&KCS_GetExposureTime) GetExposureTime = nullptr;
    decltype(&KCS_GetGain) GetGain = nullptr;
    decltype(&KCS_SetEnumValueByString) SetEnumValueByString = nullptr;
    decltype(&KCS_GetEnumValueString) GetEnumValueString = nullptr;
    decltype(&KCS_GetStreamStats) GetStreamStats = nullptr;
    decltype(&KCS_GetLastErrorText) GetLastErrorText = nullptr;
    decltype(&KCS_GetPixelFormatName) GetPixelFormatName = nullptr;
};

/// Loads the module once (later calls do nothing while it is loaded).
/// Returns whether it is loaded. Functions the module lacks stay null.
OCULON_API bool loadCameraSdk();
/// Unloads the module; cameras must be closed first.
OCULON_API void releaseCameraSdk();
/// The function table, or null when the module is not loaded.
OCULON_API const SdkFunctions* cameraSdk();
/// Looks up one more function of the loaded module by name (null when absent).
OCULON_API void* cameraSdkSymbol(const char* name);

/// Absolute path the module is loaded from: the program folder's
/// KCS_MODULE_FILE unless set otherwise (tests point it elsewhere).
OCULON_API std::string cameraSdkPath();
OCULON_API void setCameraSdkPath(std::string absolutePath);

}  // namespace oculon
