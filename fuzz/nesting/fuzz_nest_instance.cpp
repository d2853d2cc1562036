// Fuzz entry for nesting instances: the bytes as an instance file; a small
// instance that reads is also filled briefly (any outline the reader lets
// through, self-crossing ones included), and every layout must check valid.
#include "nesting/core/LayoutCheck.h"
#include "nesting/core/NestInstance.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace plaquet::nesting;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto problem = readInstance(text);
    if (!problem)
        return 0;
    (void)readResult(*problem, text);
    size_t points = problem->region.size();
    int pieces = 0;
    for (const PieceType& t : problem->types) {
        points += t.outline[0].size() + t.outline[1].size();
        pieces += t.quantity[0] + t.quantity[1];
    }
    for (const auto& o : problem->obstacles)
        points += o.size();
    if (points > 200 || pieces > 12 || problem->types.size() > 4)
        return 0;
    FillOptions options;
    options.seconds = 0.05;
    options.threads = 1;
    options.maxRounds = 1;
    const FillResult r = fill(*problem, options);
    if (!checkLayout(*problem, r.placements, 0.05).feasible)
        std::abort();
    return 0;
}
