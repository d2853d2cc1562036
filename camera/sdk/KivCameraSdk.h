// The camera layer that the camera manager loads at run time from the program
// folder ("KivCameraSdk.so"): device lists, handles, GenICam nodes and frame
// delivery as BGR. Plain C functions and records, so the manager only needs
// the function names; every function returns KCS_OK or a negative KCS_E_*.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KCS_MODULE_FILE "KivCameraSdk.so"

#define KCS_OK 0
#define KCS_E_HANDLE (-1)      /* null or closed handle */
#define KCS_E_PARAMETER (-2)   /* bad argument */
#define KCS_E_NOT_FOUND (-3)   /* no such device or node */
#define KCS_E_ACCESS (-4)      /* device could not be opened, or node not writable */
#define KCS_E_DEVICE (-5)      /* the device did not answer or refused */
#define KCS_E_STATE (-6)       /* call out of order (not open, already grabbing, ...) */
#define KCS_E_SUPPORT (-7)     /* the device lacks the feature */

/* Transport layers, also used as bits of the enumeration mask. */
#define KCS_LAYER_GIGE 1u
#define KCS_LAYER_USB 4u

#define KCS_MAX_DEVICES 256u
#define KCS_TEXT 64u

typedef struct KcsDeviceInfo {
    uint32_t layerType; /* KCS_LAYER_GIGE or KCS_LAYER_USB */
    char vendor[KCS_TEXT];
    char model[KCS_TEXT];
    char serialNumber[KCS_TEXT];
    char address[KCS_TEXT];     /* IPv4 address for GigE, bus id for USB */
    char deviceId[2 * KCS_TEXT]; /* what the layer opens the device by */
} KcsDeviceInfo;

typedef struct KcsDeviceList {
    uint32_t count;
    KcsDeviceInfo devices[KCS_MAX_DEVICES];
} KcsDeviceList;

typedef struct KcsIntValue {
    int64_t current, min, max, inc;
} KcsIntValue;

typedef struct KcsEnumValue {
    uint32_t current;
} KcsEnumValue;

typedef struct KcsFloatValue {
    float current, min, max;
} KcsFloatValue;

typedef struct KcsFrameInfo {
    uint32_t width, height;
    uint32_t frameNumber;
    uint32_t bytes;          /* width x height x 3 */
    uint64_t arrivedNs;      /* first packet received (CLOCK_REALTIME, ns) */
    uint64_t completedNs;    /* frame complete, before conversion (CLOCK_REALTIME, ns) */
} KcsFrameInfo;

/* Called on the layer's stream thread with one frame as BGR, rows top first.
   The pixels are valid only during the call. */
typedef void (*KcsFrameCallback)(unsigned char* bgr, const KcsFrameInfo* info, void* user);

typedef void* KcsHandle;

#define KCS_ACCESS_EXCLUSIVE 1u

int KCS_EnumDevices(uint32_t layerMask, KcsDeviceList* list);
int KCS_CreateHandle(KcsHandle* handle, const KcsDeviceInfo* info);
/* Information of the device behind the handle; KCS_E_DEVICE when an open
   device no longer answers. A device that failed to answer once is taken as
   gone: later calls that would talk to it fail at once, and closing it does
   not wait for it (the handle must be destroyed and the device opened
   again). */
int KCS_GetDeviceInfo(KcsHandle handle, KcsDeviceInfo* info);
/* Closing, stopping and destroying never wait long for a device that does
   not answer: what is left runs on in the background. No frame callback
   runs after KCS_StopGrabbing (or a call that stops grabbing) returns. */
int KCS_DestroyHandle(KcsHandle handle);
int KCS_OpenDevice(KcsHandle handle, uint32_t accessMode, uint16_t switchoverKey);
int KCS_CloseDevice(KcsHandle handle);
int KCS_GetIntValue(KcsHandle handle, const char* node, KcsIntValue* value);
int KCS_SetIntValue(KcsHandle handle, const char* node, int64_t value);
int KCS_GetEnumValue(KcsHandle handle, const char* node, KcsEnumValue* value);
int KCS_SetEnumValue(KcsHandle handle, const char* node, uint32_t value);
/* The largest packet size the path to a GigE device carries (> 0), or an error. */
int KCS_GetOptimalPacketSize(KcsHandle handle);
/* 0 off, 1 continuous, 2 once. */
int KCS_SetBalanceWhiteAuto(KcsHandle handle, uint32_t mode);
int KCS_RegisterImageCallBackForBGR(KcsHandle handle, KcsFrameCallback callback, void* user);
int KCS_StartGrabbing(KcsHandle handle);
int KCS_StopGrabbing(KcsHandle handle);
/* Exposure in microseconds through "ExposureTime" or "ExposureTimeAbs". */
int KCS_SetExposureTime(KcsHandle handle, float us);
int KCS_GetExposureTime(KcsHandle handle, KcsFloatValue* value);
/* Gain through "Gain" or "GainRaw". */
int KCS_SetGain(KcsHandle handle, float gain);
int KCS_GetGain(KcsHandle handle, KcsFloatValue* value);

/* Enumeration nodes by the name of their entry (GenICam's standard names:
   "ExposureAuto" "Off" / "Once" / "Continuous", "TriggerMode" "Off" / "On",
   "TriggerSource" "Software" / "Line1", ...), whatever integer values the
   vendor gave the entries. KCS_E_NOT_FOUND when the node or entry is absent. */
int KCS_SetEnumValueByString(KcsHandle handle, const char* node, const char* entry);
/* The current entry's name, NUL-terminated in `entry` (`size` bytes). */
int KCS_GetEnumValueString(KcsHandle handle, const char* node, char* entry, uint32_t size);

/* What the stream did since grabbing started: frames handed to the
   callback, and frames dropped because packets were missing or came too late
   (incomplete), because their size or format was not the negotiated one, or
   because the callback was still busy. */
typedef struct KcsStreamStats {
    uint64_t delivered;
    uint64_t incomplete;
    uint64_t mismatched;
    uint64_t resentPackets; /* packets the camera sent again on request */
    uint64_t missingPackets; /* packets never received */
} KcsStreamStats;
int KCS_GetStreamStats(KcsHandle handle, KcsStreamStats* stats);

/* The reason of the last failure on this handle that a user should read
   (an unsupported pixel format, a device that stopped answering), as a
   NUL-terminated text in `text` (`size` bytes); "" when none. */
int KCS_GetLastErrorText(KcsHandle handle, char* text, uint32_t size);
/* The GenICam name of the pixel format the device sends ("Mono12p"). */
int KCS_GetPixelFormatName(KcsHandle handle, char* text, uint32_t size);

#ifdef __cplusplus
}
#endif
