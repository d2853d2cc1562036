// The calling contract of the tooth-code module (libtoothcode.so): the
// parameter block, the entry points the program looks up by name, and the
// reasons a request is refused. The module is loaded at run time from the
// program folder; nothing links it.
#pragma once

#include "model/OutlineRecords.h"

#include <cstddef>
#include <cstdint>

namespace plaquet::toothcode {

/// The parameter block, passed by address (little-endian, no padding: the
/// natural layout of these fields has none, which the asserts below hold).
struct ToothParams {
    int32_t inward = 0;          ///< 1: notches point into the piece
    char pattern[1024] = {};     ///< narrow text, NUL-terminated, rest zero
    int32_t patternLength = 0;   ///< bytes of `pattern` before the NUL
    double width = 2.5;          ///< along the outline, mm
    double height = 2.5;         ///< depth, mm
    double spacing = 2.0;        ///< gap between two teeth, mm
    double halfSpacing = 4.0;    ///< gap before a half-size mark, mm
};
static_assert(offsetof(ToothParams, inward) == 0);
static_assert(offsetof(ToothParams, pattern) == 4);
static_assert(offsetof(ToothParams, patternLength) == 1028);
static_assert(offsetof(ToothParams, width) == 1032);
static_assert(offsetof(ToothParams, height) == 1040);
static_assert(offsetof(ToothParams, spacing) == 1048);
static_assert(offsetof(ToothParams, halfSpacing) == 1056);
static_assert(sizeof(ToothParams) == 1064);

/// The only mode there is: cut the pattern into the outline.
constexpr int32_t kModeApply = 1;
/// How far (in pixels of the caller's view) a click may lie from the outline.
constexpr double kClickTolerancePx = 10.0;

/// Why the last call on this thread returned nothing.
enum class Refusal : int32_t {
    None = 0,
    BadArguments,  ///< null pointer, unknown mode, bad scale
    BadPattern,    ///< empty, too long, or a letter that is no tooth code
    BadDimensions, ///< width or height not above 0, a spacing below 0, not finite
    NotOutline,    ///< open contour, fewer than three points, or no area
    HasCurves,     ///< the contour still holds a curve
    TooFar,        ///< the click is farther from the outline than the tolerance
    TooLong,       ///< the pattern is longer than the outline
    DoesNotFit,    ///< a notch would cross the outline or another notch
};

// Entry points, looked up with dlsym by these names.
using GenerateFn = ContourNode* (*)(const ContourNode* contour, const ToothParams* params,
                                    double xMm, double yMm, double* outXMm, double* outYMm,
                                    double mmPerPixel, int32_t mode);
using ReleaseFn = void (*)(ContourNode* contour);
/// Optional: the reason code and an English sentence for the last refusal
/// on the calling thread.
using LastRefusalFn = int32_t (*)(const char** message);

constexpr const char* kGenerateName = "GenerateToothMarks";
constexpr const char* kReleaseName = "ReleaseToothMarks";
constexpr const char* kLastRefusalName = "ToothMarksLastRefusal";
/// File name of the module in the program folder.
constexpr const char* kModuleFile = "libtoothcode.so";

} // namespace plaquet::toothcode
