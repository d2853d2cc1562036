// The program's drawing readers behind the import's reader table.
#include "io/core/DrawingReaders.h"
#include "io/core/ImportNotes.h"

#include "libs/aireader/AiConversion.h"
#include "libs/aireader/AiReader.h"
#include "libs/dxfreader/DxfReader.h"
#include "libs/vecreader/VecReader.h"

namespace plaquet {

namespace {

DrawingReadResult readDxf(const std::string& path, const Settings& s) {
    dxf::DxfReader reader;
    // The reader's text output, grouping and line combining come from the settings before parsing.
    reader.enableTextOutput(s.dxf_txt != 0);
    reader.setParameter(dxf::DxfReader::kParamGroup, 0, s.auto_group);
    reader.setParameter(dxf::DxfReader::kParamCombineLine, 0, s.combine_line);
    int count = reader.parseFile(std::filesystem::path(path));
    reader.setParameter(dxf::DxfReader::kParamGroup, 0, 0);
    // A count of zero or less fails, with the reader's own error when it gave one, otherwise
    // "<path>: no pieces found".
    if (count <= 0)
        return {false, reader.error().empty() ? path + ": no pieces found" : reader.error(), {}};
    DrawingReadResult r{true, {}, reader.takePieces()};
    // A note about unwritable texts is added only when it is not empty.
    if (std::string note = unwritableTextsNote(reader.pieceNames(), reader.pieceTexts());
        !note.empty())
        r.notes.push_back(std::move(note));
    return r;
}

DrawingReadResult readPlt(const std::string& path, const Settings& s) {
    vec::VecReadResult r = vec::readVectorFile(std::filesystem::path(path), 0, s.plt_unit);
    // A read error and a read with no pieces both fail, each with its own message; the reader's
    // notes pass through on success.
    if (!r.ok()) return {false, r.error, {}};
    if (r.pieces.empty()) return {false, path + ": no pieces found", {}};
    return {true, {}, std::move(r.pieces), std::move(r.notes)};
}

DrawingReadResult readAi(const std::string& path, const Settings&) {
    ai::AiReadResult r = ai::generateShapes(std::filesystem::path(path));
    if (!r.ok()) return {false, r.error, {}};
    // The AI paths are turned into pieces; when nothing results, the read counts as failed.
    PieceRing ring = ai::aiPathsToPieceRing(r.paths);
    if (ring.empty()) return {false, path + ": no pieces found", {}};
    return {true, {}, std::move(ring)};
}

}  // namespace

// Aggregate initialisation is positional, so this order has to follow the order of the members in
// DrawingReaders.
DrawingReaders DrawingReaders::standard() { return {readDxf, readPlt, readAi}; }

}  // namespace plaquet
