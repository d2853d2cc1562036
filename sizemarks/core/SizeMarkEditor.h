// The size-mark editor's decisions: what it opens on, the tooth parameters
// of the chosen library and size, the size number of a size text, OK with
// its four outcomes for the drawing's edited copies, and the transfer of the
// marks to the other sizes of the same part by fractions of the outline.
#pragma once

#include "model/DrawingRecord.h"
#include "sizemarks/core/SizeLibrary.h"
#include "sizemarks/core/SizeMarkView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plaquet {

class ToothCodeLibrary;

/// What outlives one editor: the library with its chosen entry and size,
/// the tool last used and the other sizes chosen for the marks.
struct SizeMarkSession {
    SizeLibrary library;
    int tool = 0; ///< 0 select, 1 node, 2 size mark
    std::vector<size_t> otherSizes;
};
/// The program's instance.
SizeMarkSession& sizeMarkSession();

/// The size number and half-size flag of a size text: ".5" or "_5" after the
/// first character is removed and sets the flag; the number is the integer
/// of all remaining digits (none: no number).
struct SizeNumber {
    std::optional<int> number;
    bool half = false;
};
SizeNumber sizeNumberOf(std::string_view sizeText);

/// The tooth parameters of the chosen entry and size (pattern in the
/// narrow code page, at most 1023 bytes).
toothcode::ToothParams toothParams(const SizeLibEntry& entry, std::string_view patternUtf8);

class SizeMarkEditor {
public:
    /// Works on piece `piece` of `drawing`: its edited copy when it has one
    /// (then the graphic counts as modified), else its source.
    SizeMarkEditor(DrawingRecord& drawing, size_t piece);

    SizeMarkView& view() { return *mView; }
    const SizeMarkView& view() const { return *mView; }
    size_t pieceIndex() const { return mPiece; }
    DrawingRecord& drawing() { return mDrawing; }

    /// "使用原始图形": the source piece again.
    void restoreSource();

    /// The other sizes (piece indices) whose size text has no tooth pattern
    /// in the chosen entry; the current piece is never one of them.
    std::vector<size_t> sizesWithoutPattern(const SizeLibrary& library,
                                            const std::vector<size_t>& others) const;

    enum class Stored { Unchanged, Replaced, Removed, Added };
    /// Stores the working copy as the piece's edited copy (the four cases).
    Stored storeResult();

    /// The marks at the same fractions of the outline on each other size
    /// (in drawing order, the current piece skipped). Returns the number of
    /// marks added.
    int transferMarks(const SizeLibrary& library, const std::vector<size_t>& others,
                      const ToothCodeLibrary& teeth);

    /// Index (layer, contour) of the outline: the contour whose box has the
    /// largest width + height (the first on ties).
    static std::optional<ContourRef> outlineOf(const PieceNode& piece);
    /// The segment where walks along `contour` start: smallest start x, and
    /// among the starts within 1 mm of it the smallest y.
    static size_t startNode(const ContourNode& contour);
    /// Fraction of the perimeter at which (x, y) lies, walking from the
    /// start node; -1 when it lies on no segment.
    static double fractionAt(const ContourNode& contour, double x, double y);
    /// The point at fraction `f` of the perimeter from the start node.
    static std::pair<double, double> pointAtFraction(const ContourNode& contour, double f);

private:
    DrawingRecord& mDrawing;
    size_t mPiece;
    std::unique_ptr<SizeMarkView> mView;
};

} // namespace plaquet
