// The camera layer over Aravis (GenICam: GigE Vision and USB3 Vision). Frames
// arrive on Aravis's stream thread, are checked against the size and pixel
// format negotiated when grabbing started, converted to BGR there and handed
// to the registered callback.
#include "camera/sdk/KivCameraSdk.h"

#include "camera/sdk/BgrConversion.h"

#include <arv.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#define KCS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Bounds of the stream socket's receive buffer (the kernel caps it further
// at net.core.rmem_max).
constexpr guint kMinSocketBuffer = 1u << 20;
constexpr guint kMaxSocketBuffer = 64u << 20;

// How long closing waits for a device that answers; one that stopped
// answering is not waited for at all (GigE Vision retries a lost device for
// seconds per request, which held the program's exit for up to 12 s).
constexpr std::chrono::milliseconds kCloseWait{400};

struct Device {
    KcsDeviceInfo info{};
    ArvCamera* camera = nullptr;  // owns the device
    ArvStream* stream = nullptr;  // the stream being grabbed, owned
    gulong lostHandler = 0;
    // Control lost, or a read that the device did not answer: it is gone.
    std::atomic<bool> lost{false};

    // Held while the callback runs; clearing the callback under it means no
    // call is under way or follows.
    std::mutex callbackLock;
    KcsFrameCallback callback = nullptr;
    void* user = nullptr;

    // Negotiated when grabbing starts; the stream thread only reads them.
    int width = 0;
    int height = 0;
    ArvPixelFormat format = 0;
    size_t frameBytes = 0;
    std::vector<unsigned char> bgr;  // stream thread's conversion buffer
    uint32_t frames = 0;
    std::atomic<uint32_t> dropped{0};
    std::atomic<uint64_t> delivered{0}, incomplete{0}, mismatched{0};

    std::mutex errorLock;
    std::string lastError;
    void setError(std::string text) {
        std::lock_guard lock(errorLock);
        lastError = std::move(text);
    }
};

// A handle holds its device; a stream being torn down in the background
// holds it too, so the device outlives whichever ends last.
struct Handle {
    std::shared_ptr<Device> device;
};

Device* dev(KcsHandle handle) {
    auto* h = static_cast<Handle*>(handle);
    return h ? h->device.get() : nullptr;
}

// What a stream's thread needs, owned by the stream (freed when it is).
struct StreamContext {
    std::shared_ptr<Device> device;
    std::atomic<ArvStream*> stream{nullptr};
};

// Runs `work` on a thread of its own and waits for it at most `limit`; what
// the work holds stays alive until it is done.
void runBounded(std::function<void()> work, std::chrono::milliseconds limit) {
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)] {
        work();
        std::lock_guard lock(state->m);
        state->done = true;
        state->cv.notify_all();
    }).detach();
    std::unique_lock lock(state->m);
    state->cv.wait_for(lock, limit, [&] { return state->done; });
}

void copyText(char* dest, size_t size, const char* src) {
    std::snprintf(dest, size, "%s", src ? src : "");
}

ArvDevice* arvDevice(Device* d) { return d && d->camera ? arv_camera_get_device(d->camera) : nullptr; }

bool isLoopback(const char* address) {
    in_addr a{};
    return inet_pton(AF_INET, address, &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

int errorOf(GError* error, int code = KCS_E_DEVICE) {
    if (!error) return KCS_OK;
    g_error_free(error);
    return code;
}

bool featureAvailable(ArvDevice* device, const char* name) {
    GError* error = nullptr;
    bool ok = arv_device_is_feature_available(device, name, &error);
    if (error) g_error_free(error);
    return ok;
}

const char* statusText(ArvBufferStatus status) {
    switch (status) {
    case ARV_BUFFER_STATUS_TIMEOUT: return "incomplete: timeout";
    case ARV_BUFFER_STATUS_MISSING_PACKETS: return "incomplete: missing packets";
    case ARV_BUFFER_STATUS_WRONG_PACKET_ID: return "incomplete: wrong packet id";
    case ARV_BUFFER_STATUS_SIZE_MISMATCH: return "larger than the negotiated payload";
    case ARV_BUFFER_STATUS_ABORTED: return "aborted";
    default: return "not completed";
    }
}

// Whether the buffer is a completed frame whose first part describes an
// image: Aravis refuses (with a critical warning) to give the size of
// anything else, such as a frame that timed out.
bool holdsImage(ArvBuffer* buffer) {
    if (arv_buffer_get_status(buffer) != ARV_BUFFER_STATUS_SUCCESS ||
        arv_buffer_get_payload_type(buffer) != ARV_BUFFER_PAYLOAD_TYPE_IMAGE ||
        arv_buffer_get_n_parts(buffer) == 0)
        return false;
    const ArvBufferPartDataType type = arv_buffer_get_part_data_type(buffer, 0);
    return type >= ARV_BUFFER_PART_DATA_TYPE_2D_IMAGE &&
           type <= ARV_BUFFER_PART_DATA_TYPE_CONFIDENCE_MAP;
}

void logDrop(Device* d, const char* why, ArvBuffer* buffer) {
    // One line per dropped frame would flood the console at 25 fps; log the
    // first and then every 100th.
    uint32_t n = d->dropped.fetch_add(1) + 1;
    if (n != 1 && n % 100 != 0) return;
    const bool image = holdsImage(buffer);
    std::fprintf(stderr,
                 "camera %s: frame dropped (%s): %dx%d format 0x%08x, %zu bytes; negotiated "
                 "%dx%d format 0x%08x (%u dropped)\n",
                 d->info.serialNumber, why, image ? arv_buffer_get_image_width(buffer) : 0,
                 image ? arv_buffer_get_image_height(buffer) : 0,
                 image ? arv_buffer_get_image_pixel_format(buffer) : 0,
                 [&] {
                     size_t size = 0;
                     arv_buffer_get_data(buffer, &size);
                     return size;
                 }(),
                 d->width, d->height, d->format, n);
}

uint64_t realtimeNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

void deliver(Device* d, ArvBuffer* buffer) {
    const uint64_t completed = realtimeNs();
    if (const ArvBufferStatus status = arv_buffer_get_status(buffer);
        status != ARV_BUFFER_STATUS_SUCCESS) {
        ++d->incomplete;
        logDrop(d, statusText(status), buffer);  // lost packets, timeout, ...
        return;
    }
    if (!holdsImage(buffer)) return;
    size_t size = 0;
    const auto* data = static_cast<const unsigned char*>(arv_buffer_get_data(buffer, &size));
    const int w = arv_buffer_get_image_width(buffer);
    const int h = arv_buffer_get_image_height(buffer);
    const ArvPixelFormat f = arv_buffer_get_image_pixel_format(buffer);
    if (w != d->width || h != d->height || f != d->format) {
        ++d->mismatched;
        logDrop(d, "size or format differs", buffer);
        return;
    }
    if (!data || size < d->frameBytes) {
        ++d->mismatched;
        logDrop(d, "short buffer", buffer);
        return;
    }
    kcs::toBgr(data, w, h, f, d->bgr.data());
    KcsFrameInfo info{static_cast<uint32_t>(w), static_cast<uint32_t>(h), ++d->frames,
                      static_cast<uint32_t>(d->bgr.size()), arv_buffer_get_system_timestamp(buffer),
                      completed};
    std::lock_guard lock(d->callbackLock);
    if (d->callback) {
        ++d->delivered;
        d->callback(d->bgr.data(), &info, d->user);
    }
}

void onStream(void* user, ArvStreamCallbackType type, ArvBuffer* buffer) {
    if (type != ARV_STREAM_CALLBACK_TYPE_BUFFER_DONE || !buffer) return;
    auto* context = static_cast<StreamContext*>(user);
    ArvStream* stream = context->stream.load();
    if (!stream) return;  // still being created
    ArvBuffer* popped = arv_stream_pop_buffer(stream);
    deliver(context->device.get(), buffer);
    if (popped) arv_stream_push_buffer(stream, popped);
}

void onControlLost(ArvGvDevice*, gpointer user) {
    auto* d = static_cast<Device*>(user);
    d->lost = true;
    d->setError("control of the device was lost (it stopped answering)");
}

// The device behind `handle` when it is open and not lost; KCS_E_HANDLE or
// KCS_E_DEVICE otherwise (in `rc`).
ArvDevice* liveDevice(KcsHandle handle, int& rc) {
    Device* d = dev(handle);
    ArvDevice* device = arvDevice(d);
    rc = !device ? KCS_E_HANDLE : d->lost ? KCS_E_DEVICE : KCS_OK;
    return rc == KCS_OK ? device : nullptr;
}

void fillInfo(KcsDeviceInfo* info, unsigned index) {
    const char* protocol = arv_get_device_protocol(index);
    info->layerType = protocol && std::strcmp(protocol, "USB3Vision") == 0 ? KCS_LAYER_USB
                                                                           : KCS_LAYER_GIGE;
    copyText(info->vendor, sizeof info->vendor, arv_get_device_vendor(index));
    copyText(info->model, sizeof info->model, arv_get_device_model(index));
    copyText(info->serialNumber, sizeof info->serialNumber, arv_get_device_serial_nbr(index));
    copyText(info->address, sizeof info->address, arv_get_device_address(index));
    copyText(info->deviceId, sizeof info->deviceId, arv_get_device_id(index));
}

std::mutex gEnumMutex;  // Aravis's device list is process-wide

}  // namespace

KCS_EXPORT int KCS_EnumDevices(uint32_t layerMask, KcsDeviceList* list) {
    if (!list) return KCS_E_PARAMETER;
    std::lock_guard lock(gEnumMutex);
    list->count = 0;
    arv_update_device_list();
    const unsigned n = arv_get_n_devices();
    for (unsigned i = 0; i < n && list->count < KCS_MAX_DEVICES; ++i) {
        const char* protocol = arv_get_device_protocol(i);
        uint32_t layer = 0;
        if (protocol && std::strcmp(protocol, "GigEVision") == 0) layer = KCS_LAYER_GIGE;
        if (protocol && std::strcmp(protocol, "USB3Vision") == 0) layer = KCS_LAYER_USB;
        if (!(layer & layerMask)) continue;
        fillInfo(&list->devices[list->count++], i);
    }
    return KCS_OK;
}

KCS_EXPORT int KCS_CreateHandle(KcsHandle* handle, const KcsDeviceInfo* info) {
    if (!handle || !info) return KCS_E_PARAMETER;
    auto* h = new (std::nothrow) Handle;
    if (!h) return KCS_E_DEVICE;
    h->device = std::make_shared<Device>();
    h->device->info = *info;
    *handle = h;
    return KCS_OK;
}

KCS_EXPORT int KCS_GetDeviceInfo(KcsHandle handle, KcsDeviceInfo* info) {
    Device* d = dev(handle);
    if (!d || !info) return d ? KCS_E_PARAMETER : KCS_E_HANDLE;
    if (ArvDevice* device = arvDevice(d)) {
        // An open device must still answer. Register 0 (the GigE Vision
        // bootstrap version, the USB3 Vision GenCP version) is read from the
        // device itself, never from a cache of feature values.
        if (d->lost) return KCS_E_DEVICE;
        GError* error = nullptr;
        guint32 version = 0;
        arv_device_read_register(device, 0x0, &version, &error);
        if (error) {
            d->lost = true;
            d->setError(std::string("the device stopped answering: ") + error->message);
            return errorOf(error);
        }
        // Another device may answer at the address of one that went away
        // (a GigE Vision camera swapped on the same IP address).
        // GigE Vision keeps the serial number in bootstrap register 0xD8 (16
        // bytes); USB3 Vision devices name it DeviceSerialNumber.
        std::string serial;
        bool known = false;
        if (ARV_IS_GV_DEVICE(device)) {
            char text[17] = {};
            arv_device_read_memory(device, 0xD8, 16, text, &error);
            known = !error;
            serial = text;
        } else if (featureAvailable(device, "DeviceSerialNumber")) {
            const char* value = arv_device_get_string_feature_value(device, "DeviceSerialNumber", &error);
            known = !error && value;
            if (known) serial = value;
        }
        if (error) g_clear_error(&error);
        if (known && serial != d->info.serialNumber) {
            d->lost = true;
            d->setError("another device (" + serial + ") answers in its place");
            return KCS_E_DEVICE;
        }
    }
    *info = d->info;
    return KCS_OK;
}

KCS_EXPORT int KCS_StopGrabbing(KcsHandle handle);

namespace {

// Closes the device of `d`: stops grabbing, releases control. Waits for a
// device that answers, at most kCloseWait; the rest goes on in the background.
void closeDevice(const std::shared_ptr<Device>& d) {
    if (!d->camera) return;
    ArvCamera* camera = d->camera;
    d->camera = nullptr;
    ArvDevice* device = arv_camera_get_device(camera);
    if (d->lostHandler) g_signal_handler_disconnect(device, d->lostHandler);
    d->lostHandler = 0;
    // Releasing control of a lost GigE Vision device retries for seconds.
    runBounded([camera] { g_object_unref(camera); }, d->lost ? std::chrono::milliseconds(0) : kCloseWait);
}

}  // namespace

KCS_EXPORT int KCS_CloseDevice(KcsHandle handle);

KCS_EXPORT int KCS_DestroyHandle(KcsHandle handle) {
    auto* h = static_cast<Handle*>(handle);
    if (!h) return KCS_E_HANDLE;
    KCS_CloseDevice(handle);
    delete h;  // a stream still being torn down keeps the device
    return KCS_OK;
}

KCS_EXPORT int KCS_OpenDevice(KcsHandle handle, uint32_t accessMode, uint16_t) {
    Device* d = dev(handle);
    if (!d) return KCS_E_HANDLE;
    if (d->camera) return KCS_E_STATE;
    if (accessMode != KCS_ACCESS_EXCLUSIVE) return KCS_E_PARAMETER;
    // A GigE device is opened by its address (control is taken exclusively
    // when the device opens), a USB3 Vision device by its id.
    const char* id = d->info.layerType == KCS_LAYER_GIGE && d->info.address[0]
                         ? d->info.address
                         : d->info.deviceId;
    GError* error = nullptr;
    d->camera = arv_camera_new(id, &error);
    if (!d->camera) {
        d->setError(std::string("cannot open ") + id + ": " + (error ? error->message : "unknown"));
        return errorOf(error, KCS_E_ACCESS);
    }
    if (error) g_clear_error(&error);
    d->lost = false;
    d->setError({});
    ArvDevice* device = arv_camera_get_device(d->camera);
    if (ARV_IS_GV_DEVICE(device)) {
        d->lostHandler = g_signal_connect(device, "control-lost", G_CALLBACK(onControlLost), d);
        // The packet socket sees nothing of a device on the loopback
        // interface; the ordinary socket does.
        if (isLoopback(d->info.address))
            arv_gv_device_set_stream_options(ARV_GV_DEVICE(device),
                                             ARV_GV_STREAM_OPTION_PACKET_SOCKET_DISABLED);
    }
    return KCS_OK;
}

KCS_EXPORT int KCS_CloseDevice(KcsHandle handle) {
    auto* h = static_cast<Handle*>(handle);
    if (!h) return KCS_E_HANDLE;
    Device* d = h->device.get();
    if (!d->camera) return KCS_E_STATE;
    KCS_StopGrabbing(handle);
    closeDevice(h->device);
    return KCS_OK;
}

namespace {

// Current value and bounds of an integer node; bounds the node does not give
// are the current value.
int integerRange(ArvDevice* device, const char* node, gint64* current, gint64* min, gint64* max) {
    GError* error = nullptr;
    *current = arv_device_get_integer_feature_value(device, node, &error);
    if (error) return errorOf(error);
    *min = *max = *current;
    arv_device_get_integer_feature_bounds(device, node, min, max, &error);
    if (error) g_clear_error(&error);
    return KCS_OK;
}

// The same for a float node, as the float value the interface hands out.
int floatRange(ArvDevice* device, const char* node, KcsFloatValue* value) {
    GError* error = nullptr;
    double current = arv_device_get_float_feature_value(device, node, &error);
    if (error) return errorOf(error);
    double lo = current, hi = current;
    arv_device_get_float_feature_bounds(device, node, &lo, &hi, &error);
    if (error) g_clear_error(&error);
    *value = {static_cast<float>(current), static_cast<float>(lo), static_cast<float>(hi)};
    return KCS_OK;
}

// The exposure node of the standard naming, else of the older one; null when neither.
const char* exposureNode(ArvDevice* device) {
    return featureAvailable(device, "ExposureTime")      ? "ExposureTime"
           : featureAvailable(device, "ExposureTimeAbs") ? "ExposureTimeAbs"
                                                         : nullptr;
}

void copyOut(char* dest, uint32_t size, const std::string& text) {
    if (!dest || size == 0) return;
    std::snprintf(dest, size, "%s", text.c_str());
}

}  // namespace

KCS_EXPORT int KCS_GetIntValue(KcsHandle handle, const char* node, KcsIntValue* value) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    if (!node || !value) return KCS_E_PARAMETER;
    if (!featureAvailable(device, node)) return KCS_E_NOT_FOUND;
    rc = integerRange(device, node, &value->current, &value->min, &value->max);
    if (rc != KCS_OK) return rc;
    GError* error = nullptr;
    value->inc = arv_device_get_integer_feature_increment(device, node, &error);
    if (error) g_clear_error(&error);
    return KCS_OK;
}

KCS_EXPORT int KCS_SetIntValue(KcsHandle handle, const char* node, int64_t value) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    if (!node) return KCS_E_PARAMETER;
    if (!featureAvailable(device, node)) return KCS_E_NOT_FOUND;
    GError* error = nullptr;
    arv_device_set_integer_feature_value(device, node, value, &error);
    return errorOf(error, KCS_E_ACCESS);
}

KCS_EXPORT int KCS_GetEnumValue(KcsHandle handle, const char* node, KcsEnumValue* value) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    if (!node || !value) return KCS_E_PARAMETER;
    if (!featureAvailable(device, node)) return KCS_E_NOT_FOUND;
    GError* error = nullptr;
    value->current = static_cast<uint32_t>(arv_device_get_integer_feature_value(device, node, &error));
    return errorOf(error);
}

KCS_EXPORT int KCS_SetEnumValue(KcsHandle handle, const char* node, uint32_t value) {
    return KCS_SetIntValue(handle, node, value);
}

KCS_EXPORT int KCS_SetEnumValueByString(KcsHandle handle, const char* node, const char* entry) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    if (!node || !entry) return KCS_E_PARAMETER;
    if (!featureAvailable(device, node)) return KCS_E_NOT_FOUND;
    // Only an entry the node offers (and that is available now) is set.
    GError* error = nullptr;
    guint n = 0;
    const char** entries = arv_device_dup_available_enumeration_feature_values_as_strings(
        device, node, &n, &error);
    if (error) return errorOf(error);
    bool offered = false;
    for (guint i = 0; i < n && !offered; ++i) offered = std::strcmp(entries[i], entry) == 0;
    g_free(entries);
    if (!offered) return KCS_E_NOT_FOUND;
    arv_device_set_string_feature_value(device, node, entry, &error);
    return errorOf(error, KCS_E_ACCESS);
}

KCS_EXPORT int KCS_GetEnumValueString(KcsHandle handle, const char* node, char* entry,
                                      uint32_t size) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    if (!node || !entry || size == 0) return KCS_E_PARAMETER;
    if (!featureAvailable(device, node)) return KCS_E_NOT_FOUND;
    GError* error = nullptr;
    const char* value = arv_device_get_string_feature_value(device, node, &error);
    if (error) return errorOf(error);
    copyOut(entry, size, value ? value : "");
    return KCS_OK;
}

KCS_EXPORT int KCS_GetOptimalPacketSize(KcsHandle handle) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    if (!ARV_IS_GV_DEVICE(device)) return KCS_E_SUPPORT;
    GError* error = nullptr;
    guint size = arv_gv_device_auto_packet_size(ARV_GV_DEVICE(device), &error);
    if (error) return errorOf(error);
    return size > 0 ? static_cast<int>(size) : KCS_E_DEVICE;
}

KCS_EXPORT int KCS_SetBalanceWhiteAuto(KcsHandle handle, uint32_t mode) {
    static const char* const kModes[] = {"Off", "Continuous", "Once"};
    if (mode > 2) return KCS_E_PARAMETER;
    const int rc = KCS_SetEnumValueByString(handle, "BalanceWhiteAuto", kModes[mode]);
    return rc == KCS_E_NOT_FOUND ? KCS_E_SUPPORT : rc;
}

KCS_EXPORT int KCS_RegisterImageCallBackForBGR(KcsHandle handle, KcsFrameCallback callback,
                                               void* user) {
    Device* d = dev(handle);
    if (!d) return KCS_E_HANDLE;
    if (d->stream) return KCS_E_STATE;  // not while frames arrive
    std::lock_guard lock(d->callbackLock);
    d->callback = callback;
    d->user = user;
    return KCS_OK;
}

KCS_EXPORT int KCS_StartGrabbing(KcsHandle handle) {
    auto* h = static_cast<Handle*>(handle);
    Device* d = dev(handle);
    if (!d || !d->camera) return KCS_E_HANDLE;
    if (d->stream) return KCS_E_STATE;
    if (d->lost) return KCS_E_DEVICE;
    GError* error = nullptr;
    gint x = 0, y = 0, w = 0, h2 = 0;
    arv_camera_get_region(d->camera, &x, &y, &w, &h2, &error);
    if (error) return errorOf(error);
    const ArvPixelFormat format = arv_camera_get_pixel_format(d->camera, &error);
    if (error) return errorOf(error);
    const size_t frameBytes = kcs::frameBytes(format, w, h2);
    if (w <= 0 || h2 <= 0 || frameBytes == 0) {
        const char* name = arv_camera_get_pixel_format_as_string(d->camera, nullptr);
        const std::string formatText =
            name && *name ? std::string(name) : kcs::formatName(format);
        d->setError("pixel format " + formatText + " is not supported");
        std::fprintf(stderr, "camera %s: cannot grab %dx%d pixel format %s (0x%08x)\n",
                     d->info.serialNumber, w, h2, formatText.c_str(), format);
        return KCS_E_SUPPORT;
    }
    const guint payload = arv_camera_get_payload(d->camera, &error);
    if (error) return errorOf(error);
    d->width = w;
    d->height = h2;
    d->format = format;
    d->frameBytes = frameBytes;
    d->bgr.assign(static_cast<size_t>(w) * h2 * 3, 0);
    d->frames = 0;
    d->dropped = 0;
    d->delivered = d->incomplete = d->mismatched = 0;
    arv_camera_set_acquisition_mode(d->camera, ARV_ACQUISITION_MODE_CONTINUOUS, &error);
    if (error) g_clear_error(&error);

    auto* context = new StreamContext{h->device, {}};
    ArvStream* stream = arv_camera_create_stream_full(
        d->camera, onStream, context, [](gpointer c) { delete static_cast<StreamContext*>(c); },
        &error);
    if (!stream) {
        // Without a stream nothing frees the context.
        delete context;
        return errorOf(error);
    }
    context->stream = stream;
    d->stream = stream;
    if (ARV_IS_GV_STREAM(stream)) {
        // A socket buffer of at least one whole frame: the default one drops
        // the packets of large frames that arrive in a burst. Never smaller
        // than kMinSocketBuffer: sized to a small frame (Aravis's automatic
        // mode), the buffer cannot hold leader, data and trailer together,
        // and a stream thread that wakes late loses every frame. Missing
        // packets are asked for again.
        g_object_set(stream, "socket-buffer", ARV_GV_STREAM_SOCKET_BUFFER_FIXED,
                     "socket-buffer-size",
                     static_cast<gint>(std::clamp<guint>(payload, kMinSocketBuffer, kMaxSocketBuffer)),
                     "packet-resend", ARV_GV_STREAM_PACKET_RESEND_ALWAYS, nullptr);
    }
    for (int i = 0; i < 4; ++i) arv_stream_push_buffer(stream, arv_buffer_new(payload, nullptr));
    arv_camera_start_acquisition(d->camera, &error);
    if (error) {
        KCS_StopGrabbing(handle);
        return errorOf(error);
    }
    return KCS_OK;
}

KCS_EXPORT int KCS_StopGrabbing(KcsHandle handle) {
    auto* h = static_cast<Handle*>(handle);
    Device* d = dev(handle);
    if (!d || !d->camera) return KCS_E_HANDLE;
    if (!d->stream) return KCS_E_STATE;
    {
        // From here on no frame reaches the caller.
        std::lock_guard lock(d->callbackLock);
        d->callback = nullptr;
        d->user = nullptr;
    }
    ArvStream* stream = d->stream;
    d->stream = nullptr;
    // Stopping and unreferencing the stream (which joins its thread) talk to
    // the device; one that stopped answering is not waited for. The camera
    // object is kept alive until the stream is gone.
    ArvCamera* camera = ARV_CAMERA(g_object_ref(d->camera));
    const bool lost = d->lost;
    std::shared_ptr<Device> keep = h->device;
    runBounded(
        [camera, stream, lost, keep] {
            GError* error = nullptr;
            if (!lost) arv_camera_stop_acquisition(camera, &error);
            if (error) g_clear_error(&error);  // a vanished device still gets its stream closed
            g_object_unref(stream);
            g_object_unref(camera);
        },
        lost ? std::chrono::milliseconds(0) : kCloseWait);
    return KCS_OK;
}

KCS_EXPORT int KCS_SetExposureTime(KcsHandle handle, float us) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    const char* node = exposureNode(device);
    if (!node) return KCS_E_SUPPORT;
    GError* error = nullptr;
    arv_device_set_float_feature_value(device, node, us, &error);
    return errorOf(error, KCS_E_ACCESS);
}

KCS_EXPORT int KCS_GetExposureTime(KcsHandle handle, KcsFloatValue* value) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    if (!value) return KCS_E_PARAMETER;
    const char* node = exposureNode(device);
    if (!node) return KCS_E_SUPPORT;
    return floatRange(device, node, value);
}

KCS_EXPORT int KCS_SetGain(KcsHandle handle, float gain) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    GError* error = nullptr;
    if (featureAvailable(device, "Gain"))
        arv_device_set_float_feature_value(device, "Gain", gain, &error);
    else if (featureAvailable(device, "GainRaw"))
        arv_device_set_integer_feature_value(device, "GainRaw", static_cast<gint64>(gain), &error);
    else
        return KCS_E_SUPPORT;
    return errorOf(error, KCS_E_ACCESS);
}

KCS_EXPORT int KCS_GetGain(KcsHandle handle, KcsFloatValue* value) {
    int rc = KCS_OK;
    ArvDevice* device = liveDevice(handle, rc);
    if (!device) return rc;
    if (!value) return KCS_E_PARAMETER;
    if (featureAvailable(device, "Gain")) return floatRange(device, "Gain", value);
    if (featureAvailable(device, "GainRaw")) {
        gint64 current = 0, lo = 0, hi = 0;
        rc = integerRange(device, "GainRaw", &current, &lo, &hi);
        if (rc != KCS_OK) return rc;
        *value = {static_cast<float>(current), static_cast<float>(lo), static_cast<float>(hi)};
        return KCS_OK;
    }
    return KCS_E_SUPPORT;
}

KCS_EXPORT int KCS_GetStreamStats(KcsHandle handle, KcsStreamStats* stats) {
    Device* d = dev(handle);
    if (!d) return KCS_E_HANDLE;
    if (!stats) return KCS_E_PARAMETER;
    *stats = {d->delivered.load(), d->incomplete.load(), d->mismatched.load(), 0, 0};
    if (d->stream && ARV_IS_GV_STREAM(d->stream)) {
        guint64 resent = 0, missing = 0;
        arv_gv_stream_get_statistics(ARV_GV_STREAM(d->stream), &resent, &missing);
        stats->resentPackets = resent;
        stats->missingPackets = missing;
    }
    return KCS_OK;
}

KCS_EXPORT int KCS_GetLastErrorText(KcsHandle handle, char* text, uint32_t size) {
    Device* d = dev(handle);
    if (!d) return KCS_E_HANDLE;
    if (!text || size == 0) return KCS_E_PARAMETER;
    std::lock_guard lock(d->errorLock);
    copyOut(text, size, d->lastError);
    return KCS_OK;
}

KCS_EXPORT int KCS_GetPixelFormatName(KcsHandle handle, char* text, uint32_t size) {
    Device* d = dev(handle);
    if (!d || !d->camera) return KCS_E_HANDLE;
    if (!text || size == 0) return KCS_E_PARAMETER;
    if (d->lost) return KCS_E_DEVICE;
    GError* error = nullptr;
    const char* name = arv_camera_get_pixel_format_as_string(d->camera, &error);
    if (error) return errorOf(error);
    copyOut(text, size, name ? name : "");
    return KCS_OK;
}
