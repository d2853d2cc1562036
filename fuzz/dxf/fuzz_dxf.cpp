// Fuzz entry for the DXF reader: any bytes, with grouping and text outlines
// switched by the last byte. Every contour must be finite and well formed.
#include "libs/dxfreader/DxfReader.h"

#include <cmath>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plaquet::dxf::DxfReader reader; // keeps its font between inputs
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const uint8_t mode = size ? data[size - 1] : 0;
    reader.enableTextOutput((mode & 1) != 0);
    reader.setParameter(plaquet::dxf::DxfReader::kParamGroup, 0, (mode & 2) ? 1 : 0);
    reader.setExpansionLimit(200'000);
    int n = reader.parseData(bytes);
    if (n > 0 && static_cast<size_t>(n) != reader.pieces().size())
        __builtin_trap();
    for (const auto& piece : reader.pieces())
        for (const auto& layer : piece.layers)
            for (const auto& contour : layer.contours) {
                if (contour.segments.empty())
                    __builtin_trap();
                for (const auto& s : contour.segments)
                    if (!std::isfinite(s.x0()) || !std::isfinite(s.y0()) ||
                        !std::isfinite(s.x1()) || !std::isfinite(s.y1()))
                        __builtin_trap();
            }
    reader.free();
    return 0;
}

// FcInit's configuration lives as long as the process by design; it is not a
// leak of the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
