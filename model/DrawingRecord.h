// One imported drawing: its source path, its pieces with curves, the same
// pieces flattened for work, one quantity record per piece, and the merged or
// edited copies that stand in for some of its pieces.
#pragma once

#include "model/OutlineRecords.h"
#include "model/PieceCount.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

/// A piece whose connected lines were merged, or whose graphic was edited:
/// shown and placed instead of the piece at `sourceIndex` in `pieces`.
struct MergedCopy {
    size_t sourceIndex = 0;
    PieceNode copy;
    bool operator==(const MergedCopy&) const = default;
};

struct DrawingRecord {
    static constexpr size_t kPathSize = 260;

    /// The source file's full path in narrow text, NUL-padded; kept as the
    /// whole field so it is written back exactly as read.
    std::array<unsigned char, kPathSize> sourcePath{};
    PieceRing pieces;
    /// The working copy (`workingCopy`) of each of `pieces`.
    PieceRing workingPieces;
    /// One per piece of `pieces`, same order.
    std::vector<PieceCount> counts;
    std::vector<MergedCopy> mergedCopies;

    /// The file's path as the operating system names it (UTF-8), kept beside
    /// the narrow field, which cannot hold every character: what the program
    /// shows. Not part of the record's bytes; a record read from a project
    /// file has only the narrow field.
    std::string realPath;

    std::string path() const;
    /// Stores narrow text, up to 259 bytes, without splitting a character.
    void setPath(std::string_view narrow);
    /// The path to show: the real one, else the narrow field's.
    std::string displayPath() const;

    /// Rebuilds `workingPieces` from `pieces`.
    void rebuildWorkingPieces();
    /// The copy standing in for piece `index`, or null.
    const MergedCopy* mergedCopyOf(size_t index) const;

    /// The record's contents: the real path is a note beside them.
    bool operator==(const DrawingRecord& o) const {
        return sourcePath == o.sourcePath && pieces == o.pieces &&
               workingPieces == o.workingPieces && counts == o.counts &&
               mergedCopies == o.mergedCopies;
    }
};

} // namespace plaquet
