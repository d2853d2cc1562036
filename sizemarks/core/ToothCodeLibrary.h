// The tooth-code module loaded at run time: looked for only by its absolute
// path in the program folder (never through the library search path),
// loaded once per process and tried again at the next request after a
// failure. Results are copied at once and released through the module.
#pragma once

#include "libs/toothcode/ToothCode.h"

#include <optional>
#include <string>

namespace plaquet {

class ToothCodeLibrary {
public:
    ToothCodeLibrary() = default;
    ~ToothCodeLibrary();
    ToothCodeLibrary(const ToothCodeLibrary&) = delete;
    ToothCodeLibrary& operator=(const ToothCodeLibrary&) = delete;

    /// The program's instance (the views share it).
    static ToothCodeLibrary& process();

    /// Loads `folder` + "libtoothcode.so" unless loaded already; `folder` must
    /// be absolute. False (and `error()` says why) when the file or an entry
    /// point is missing; the next call tries again.
    bool load(const std::string& folder);
    bool loaded() const { return mGenerate != nullptr; }
    const std::string& error() const { return mError; }
    /// Unloads the module (at exit, and in tests).
    void unload();

    struct Outcome {
        std::optional<ContourNode> contour; ///< the outline with the marks
        double outXMm = 0;
        double outYMm = 0;
        toothcode::Refusal refusal = toothcode::Refusal::None;
        std::string message; ///< why it was refused, when the module says
    };
    /// The generate call (mode 1). Not loaded: no contour, refusal BadArguments.
    Outcome generate(const ContourNode& contour, const toothcode::ToothParams& params, double xMm,
                     double yMm, double mmPerPixel) const;

private:
    void* mHandle = nullptr;
    toothcode::GenerateFn mGenerate = nullptr;
    toothcode::ReleaseFn mRelease = nullptr;
    toothcode::LastRefusalFn mLastRefusal = nullptr;
    std::string mError;
};

} // namespace plaquet
