// Loading the tooth-code module by absolute path and calling it.
#include "sizemarks/core/ToothCodeLibrary.h"

#include <dlfcn.h>

namespace plaquet {

// A function-local static: built on the first call, shared by every caller for the rest of the
// process, and destroyed at exit, when the destructor unloads the module.
ToothCodeLibrary& ToothCodeLibrary::process() {
    static ToothCodeLibrary library;
    return library;
}

ToothCodeLibrary::~ToothCodeLibrary() {
    unload();
}

bool ToothCodeLibrary::load(const std::string& folder) {
    // Once loaded, later calls return true without looking at `folder`. A failed call leaves
    // `mGenerate` null, so `loaded()` stays false and the next call tries again.
    if (loaded())
        return true;
    // A relative or empty folder is refused before `dlopen`. Because the path then always contains
    // a slash, `dlopen` opens that file directly and never searches the library path.
    if (folder.empty() || folder.front() != '/') {
        mError = "the program folder is not an absolute path: " + folder;
        return false;
    }
    std::string path = folder;
    // Not reached with an empty string, so `back()` is valid. For example, "/opt/app" becomes
    // "/opt/app/" before the module file name is appended.
    if (path.back() != '/')
        path += '/';
    path += toothcode::kModuleFile;
    // `RTLD_NOW` resolves every symbol at load time, so a missing dependency fails here rather
    // than at the first call. `RTLD_LOCAL` keeps the module's symbols out of later lookups.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        mError = why ? why : ("cannot load " + path);
        return false;
    }
    auto generate = reinterpret_cast<toothcode::GenerateFn>(dlsym(handle, toothcode::kGenerateName));
    auto release = reinterpret_cast<toothcode::ReleaseFn>(dlsym(handle, toothcode::kReleaseName));
    // Both entry points are required. The message names the missing one, or generate when both are
    // missing. The handle is closed so nothing half-loaded stays behind.
    if (!generate || !release) {
        mError = path + " lacks " +
                 (generate ? toothcode::kReleaseName : toothcode::kGenerateName);
        dlclose(handle);
        return false;
    }
    mHandle = handle;
    mGenerate = generate;
    mRelease = release;
    // Optional entry point: a null here is allowed, and `generate` then reports `DoesNotFit` on
    // every refusal.
    mLastRefusal =
        reinterpret_cast<toothcode::LastRefusalFn>(dlsym(handle, toothcode::kLastRefusalName));
    mError.clear();
    return true;
}

// Clearing `mGenerate` makes `loaded()` false. A second call finds `mHandle` null and only clears
// the pointers again.
void ToothCodeLibrary::unload() {
    if (mHandle)
        dlclose(mHandle);
    mHandle = nullptr;
    mGenerate = nullptr;
    mRelease = nullptr;
    mLastRefusal = nullptr;
}

ToothCodeLibrary::Outcome ToothCodeLibrary::generate(const ContourNode& contour,
                                                     const toothcode::ToothParams& params,
                                                     double xMm, double yMm,
                                                     double mmPerPixel) const {
    Outcome r;
    if (!loaded()) {
        r.refusal = toothcode::Refusal::BadArguments;
        r.message = mError.empty() ? "the tooth-code module is not loaded" : mError;
        return r;
    }
    // The returned contour belongs to the module. It is copied into the outcome and handed
    // straight back to the module's release function.
    ContourNode* marked = mGenerate(&contour, &params, xMm, yMm, &r.outXMm, &r.outYMm,
                                    mmPerPixel, toothcode::kModeApply);
    if (marked) {
        r.contour = *marked;
        mRelease(marked);
        return r;
    }
    // A null result means the module refused. The code, and a message when the module gives one,
    // come from its last-refusal entry.
    if (mLastRefusal) {
        const char* message = nullptr;
        r.refusal = static_cast<toothcode::Refusal>(mLastRefusal(&message));
        if (message)
            r.message = message;
    } else {
        r.refusal = toothcode::Refusal::DoesNotFit;
    }
    return r;
}

} // namespace plaquet
