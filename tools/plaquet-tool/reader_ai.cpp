// plaquet-tool's AI reader adapter: path records converted into one piece.
#include "DrawingReaders.h"
#include "Verb.h"

#include "libs/aireader/AiConversion.h"
#include "libs/aireader/AiReader.h"

namespace plaquet::tool {

namespace {

DrawingReadResult readAi(const std::string& path, const DrawingReadOptions&) {
    ai::AiReadResult r = ai::generateShapes(path);
    if (!r.ok())
        throw ToolError(r.error);
    DrawingReadResult result;
    result.pieces = ai::aiPathsToPieceRing(r.paths);
    for (const auto& [what, n] : r.skipped)
        result.skipped[what] = n;
    result.info["paths"] = r.paths.size();
    return result;
}

RegisterDrawingReader reg(".ai", readAi);

} // namespace
} // namespace plaquet::tool
