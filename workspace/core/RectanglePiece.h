// A plain rectangle added to the current drawing as a new piece.
#pragma once

#include "model/DrawingRecord.h"

#include <cstdint>
#include <string>

namespace plaquet {

/// The add-rectangle dialog's fields as typed (UTF-8).
struct RectangleInput {
    std::string name = "RectName";
    std::string size = "10";
    std::string length = "100.000"; // along x, mm
    std::string width = "100.000";  // along y, mm
    uint32_t colour = 0;            // Windows RGB
};

enum class RectangleCheck { Ok, Invalid, Duplicate };

/// OK's checks: name and size (trimmed) not empty, both lengths at least
/// 0.001 mm; no piece of `drawing` with the same name and size as they
/// would be stored.
RectangleCheck checkRectangle(const RectangleInput& input, const DrawingRecord& drawing);

/// One closed contour (0,0) (L,0) (L,W) (0,W) in one layer of the chosen
/// colour, named as typed (narrow, cut to fit).
PieceNode makeRectanglePiece(const RectangleInput& input);

/// Appends the rectangle to the drawing's pieces, its working copy and a
/// quantity record (999 planned per foot, left/right off). The input must
/// have passed `checkRectangle`.
void addRectangle(DrawingRecord& drawing, const RectangleInput& input);

} // namespace plaquet
