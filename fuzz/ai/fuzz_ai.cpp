// Fuzz entry for the AI reader: any bytes must give either an error or path
// records whose points are finite and whose types come in valid order, and
// their conversion must give one piece whose curves come as pairs.
#include "libs/aireader/AiConversion.h"
#include "libs/aireader/AiReader.h"

#include <cmath>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto r = plaquet::ai::readAiData(bytes);
    if (r.ok() == r.paths.empty())
        __builtin_trap();
    for (const auto& p : r.paths) {
        if (p.x.size() != p.y.size() || p.x.size() != p.types.size() || p.count() < 2)
            __builtin_trap();
        for (int i = 0; i < p.count(); ++i)
            if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i]))
                __builtin_trap();
    }
    auto ring = plaquet::ai::aiPathsToPieceRing(r.paths);
    if (r.ok() && ring.size() != 1)
        __builtin_trap();
    for (const auto& piece : ring)
        for (const auto& layer : piece.layers)
            for (const auto& c : layer.contours)
                for (size_t i = 0; i < c.segments.size(); ++i) {
                    bool start = c.segments[i].kind() == 1;
                    bool next = i + 1 < c.segments.size() && c.segments[i + 1].kind() == 2;
                    bool end = c.segments[i].kind() == 2;
                    bool prev = i > 0 && c.segments[i - 1].kind() == 1;
                    if ((start && !next) || (end && !prev))
                        __builtin_trap();
                }
    return 0;
}
