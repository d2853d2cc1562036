// plaquet-tool's PLT (HPGL) reader adapter.
#include "DrawingReaders.h"
#include "Verb.h"

#include "libs/vecreader/VecReader.h"

namespace plaquet::tool {

namespace {

// A failed read throws ToolError with the reader's error; otherwise the pieces are moved out and
// the skip counts copied.
DrawingReadResult readPlt(const std::string& path, const DrawingReadOptions&) {
    vec::VecReadResult r = vec::readVectorFile(path, 0, 1016);
    if (!r.ok())
        throw ToolError(r.error);
    DrawingReadResult result;
    result.pieces = std::move(r.pieces);
    for (const auto& [what, n] : r.skipped)
        result.skipped[what] = n;
    // Kept equal to the 1016 passed to readVectorFile above.
    result.info["units_per_inch"] = 1016;
    return result;
}

RegisterDrawingReader reg(".plt", readPlt);

} // namespace
} // namespace plaquet::tool
