// The module's exported entry points: plain C names over applyTeeth. The
// contour handed out is released by ReleaseToothMarks, never by the caller.
#include "libs/toothcode/ToothGeometry.h"

#include <new>
#include <string>

namespace {
// Per-thread state of the last call. Each GenerateToothMarks call overwrites both fields, so
// ToothMarksLastRefusal reports only the most recent call made on the same thread.
thread_local int32_t lastRefusal = 0;
thread_local std::string lastMessage;
} // namespace

// extern "C" keeps the exported names unmangled, so dlsym finds them by the strings kGenerateName,
// kReleaseName and kLastRefusalName. Default visibility exports them even when the module is built
// with hidden symbols.
#define TOOTHCODE_EXPORT extern "C" __attribute__((visibility("default")))

using plaquet::ContourNode;
using plaquet::toothcode::Refusal;
using plaquet::toothcode::ToothParams;

TOOTHCODE_EXPORT ContourNode* GenerateToothMarks(const ContourNode* contour,
                                                 const ToothParams* params, double xMm,
                                                 double yMm, double* outXMm, double* outYMm,
                                                 double mmPerPixel, int32_t mode) {
    try {
        if (!contour || !params || !outXMm || !outYMm) {
            lastRefusal = static_cast<int32_t>(Refusal::BadArguments);
            lastMessage = "a required argument is missing";
            return nullptr;
        }
        plaquet::toothcode::ToothResult r =
            plaquet::toothcode::applyTeeth(*contour, *params, xMm, yMm, mmPerPixel, mode);
        lastRefusal = static_cast<int32_t>(r.refusal);
        lastMessage = r.message;
        if (!r.contour)
            return nullptr;
        *outXMm = r.outXMm;
        *outYMm = r.outYMm;
        // The result goes onto the module's heap. The caller owns only the pointer and hands it
        // back through ReleaseToothMarks, so the same allocator both creates and deletes it.
        return new ContourNode(std::move(*r.contour));
    } catch (const std::bad_alloc&) {
        lastRefusal = static_cast<int32_t>(Refusal::BadArguments);
        lastMessage = "out of memory";
        return nullptr;
    }
}

TOOTHCODE_EXPORT void ReleaseToothMarks(ContourNode* contour) {
    delete contour;
}

TOOTHCODE_EXPORT int32_t ToothMarksLastRefusal(const char** message) {
    // The pointer stays valid until the next call on this thread overwrites lastMessage.
    if (message)
        *message = lastMessage.c_str();
    return lastRefusal;
}
