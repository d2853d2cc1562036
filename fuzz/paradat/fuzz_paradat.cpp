// Fuzz entry for the para.dat decoder: decode, and re-encode what was accepted.
#include "projection/core/ProjectorCalibration.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto decoded = plaquet::decodeProjectorCalibration(bytes);
    if (!decoded)
        return 0;
    std::string again = plaquet::encodeProjectorCalibration(*decoded);
    auto twice = plaquet::decodeProjectorCalibration(again);
    if (!twice || twice->grid.size() != decoded->grid.size())
        __builtin_trap();
    return 0;
}
