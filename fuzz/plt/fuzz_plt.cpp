// Fuzz entry for the PLT reader: any bytes must give either an error or one
// piece whose coordinates are finite and whose contour boxes hold the points
// the contour passes through (line ends and curve anchors; control points may
// lie outside, as the box is the drawn curve's).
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
                const double slack = 1e-9 * (1 + std::fabs(c.minX()) + std::fabs(c.maxX()) +
                                             std::fabs(c.minY()) + std::fabs(c.maxY()));
                auto inside = [&](double x, double y) {
                    return x >= c.minX() - slack && x <= c.maxX() + slack && y >= c.minY() - slack &&
                           y <= c.maxY() + slack;
                };
                for (const auto& s : c.segments) {
                    if (!std::isfinite(s.x0()) || !std::isfinite(s.y0()) || !std::isfinite(s.x1()) ||
                        !std::isfinite(s.y1()))
                        __builtin_trap();
                    if ((s.kind() != 2 && !inside(s.x0(), s.y0())) ||
                        (s.kind() != 1 && !inside(s.x1(), s.y1())))
                        __builtin_trap();
                }
            }
    return 0;
}
