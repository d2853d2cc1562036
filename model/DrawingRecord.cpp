// Drawing record helpers.
#include "model/DrawingRecord.h"

#include "model/RingOperations.h"
#include "platform/TextCodec.h"

namespace plaquet {

// The name is read from the fixed 260-byte field, so it is narrow code-page text; displayPath
// converts it to UTF-8 for showing.
std::string DrawingRecord::path() const {
    return std::string(fieldText(reinterpret_cast<const char*>(sourcePath.data()), kPathSize));
}

void DrawingRecord::setPath(std::string_view narrow) {
    storeNarrowField(narrow, reinterpret_cast<char*>(sourcePath.data()), kPathSize);
}

std::string DrawingRecord::displayPath() const {
    // An empty realPath, which is always the case for a record read from a project file, falls
    // back to the narrow field converted to UTF-8.
    return realPath.empty() ? narrowToUtf8(path()) : realPath;
}

// Clearing first keeps one working copy per piece, in the same order as pieces, with none left
// from an earlier rebuild.
void DrawingRecord::rebuildWorkingPieces() {
    workingPieces.clear();
    workingPieces.reserve(pieces.size());
    for (const auto& piece : pieces)
        workingPieces.push_back(workingCopy(piece));
}

// A linear search that returns the first copy for index; null means the piece itself is shown and
// placed.
const MergedCopy* DrawingRecord::mergedCopyOf(size_t index) const {
    for (const auto& m : mergedCopies)
        if (m.sourceIndex == index)
            return &m;
    return nullptr;
}

} // namespace plaquet
