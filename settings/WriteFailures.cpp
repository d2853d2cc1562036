// The once-per-process report of failed settings writes.
#include "WriteFailures.h"

#include <cstdio>

namespace plaquet {

namespace {
std::function<void(const std::string&)> gHandler;
// Set once a failure has gone to the handler; it stays set until `resetSettingsWriteFailures`.
bool gReported = false;
} // namespace

void setSettingsWriteFailureHandler(std::function<void(const std::string& path)> handler) {
    gHandler = std::move(handler);
}

bool settingsWriteFailed(const std::string& path) {
    // Only the first failure after a handler is set reaches it; every other failure, including any
    // before a handler exists, goes to standard error.
    if (gHandler && !gReported) {
        gReported = true;
        gHandler(path);
    } else {
        std::fprintf(stderr, "MorvanePlaquet: the settings could not be written to %s\n",
                     path.c_str());
    }
    return false;
}

bool settingsWriteFailureReported() {
    return gReported;
}

void resetSettingsWriteFailures() {
    gReported = false;
}

} // namespace plaquet
