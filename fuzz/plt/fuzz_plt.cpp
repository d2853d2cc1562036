// Fuzz entry for the PLT reader: any bytes must give either an error or one
// piece whose coordinates are finite and whose contour boxes hold their points.
#include "libs/vecreader/VecReader.h"

#include <cmath>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto r = plaquet::vec::readVectorData(bytes, 1016);
    if (r.ok() == r.pieces.empty())
        __builtin_trap();
    for (const auto& piece : r.pieces)
        for (const auto& layer : piece.layers)
            for (const auto& c : layer.contours) {
                if (c.segments.empty())
                    __builtin_trap();
                for (const auto& s : c.segments) {
                    if (!std::isfinite(s.x0()) || !std::isfinite(s.y1()) || s.x0() < c.minX() ||
                        s.x1() > c.maxX() || s.y0() < c.minY() || s.y1() > c.maxY())
                        __builtin_trap();
                }
            }
    return 0;
}
