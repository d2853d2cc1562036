// Fuzz entry for the calibration parameter file: both loaders on arbitrary
// bytes; a load that succeeds leaves a usable calibration.
#include "calibcore/CalibrateHandler.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The path carries the process id so that fuzz workers running side by side each write their
    // own file; being static, it is built only once per process.
    static const std::string path = "/tmp/fuzz_calibparam-" + std::to_string(getpid()) + ".ini";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        // An empty input may arrive as a null pointer, so nothing is written then and the file is
        // left empty.
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    tarnel::CalibrateHandler handler;
    for (bool radial : {false, true}) {
        const int r = radial ? handler.LoadRadialCalibParam(path) : handler.LoadCalibParam(path);
        // Both loaders run in turn on one handler, so a failed load must leave it uncalibrated
        // even after the other loader has succeeded.
        if (r != 1 && handler.IsCalibrated())
            __builtin_trap();
        if (r == 1) {
            const auto& rec = handler.activeRecord();
            if (!handler.IsCalibrated() || rec.nWidth < 1 || rec.nHeight < 1 ||
                rec.source.size() < 9 || rec.source.size() > 1000)
                __builtin_trap();
            double v[6];
            if (handler.GetImageShowRange(v[0], v[1], v[2], v[3], v[4], v[5]) != 1)
                __builtin_trap();
        }
    }
    // The file is deleted at the end of every input.
    std::remove(path.c_str());
    return 0;
}
