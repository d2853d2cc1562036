// plaquet-tool's DXF reader adapter.
#include "DrawingReaders.h"
#include "Verb.h"

#include "libs/dxfreader/DxfReader.h"

namespace plaquet::tool {

namespace {

// Parses the file with the options' text output and grouping switches applied, then copies the
// pieces, their names and texts, the skip counts and the file's metadata into the result.
DrawingReadResult readDxf(const std::string& path, const DrawingReadOptions& options) {
    dxf::DxfReader reader;
    reader.enableTextOutput(options.dxfText);
    // The boolean group option is passed to the reader as the integer value 1 or 0.
    reader.setParameter(dxf::DxfReader::kParamGroup, 0, options.group ? 1 : 0);
    int count = reader.parseFile(std::filesystem::path(path));
    // A count of zero is a failure as well, so a file that parses but yields no pieces throws with
    // the reader's error instead of returning an empty result.
    if (count <= 0)
        throw ToolError(reader.error());
    DrawingReadResult result;
    result.pieces = reader.takePieces();
    result.names = reader.pieceNames();
    result.texts = reader.pieceTexts();
    for (const auto& [what, n] : reader.skipped())
        result.skipped[what] = n;
    result.info["version"] = reader.version();
    result.info["encoding"] = reader.encoding();
    result.info["units"] = reader.unitSource();
    result.info["mm_per_unit"] = reader.unitScale();
    result.info["warnings"] = reader.warnings();
    return result;
}

RegisterDrawingReader reg(".dxf", readDxf);

} // namespace
} // namespace plaquet::tool
