// What each contour of a placed piece is: its outline, an inner line, a hole,
// a marker line or text; and the exact area a closed contour encloses.
#pragma once

#include "model/OutlineRecords.h"

#include <array>
#include <cstdint>
#include <vector>

namespace plaquet {

enum class ContourKind { Outer, Inner, Hole, Mark, Text };

struct ContourKindRules {
    /// Layer colours (Windows RGB) the import gives to the four hole classes.
    std::array<uint32_t, 4> holeColors{65535, 16711935, 16776960, 65280};
    /// Layers 8 and 9 are marker lines (a cutting layout read with marks).
    bool markingLayers = false;
};

/// Closed as the layout engine takes it: two or more segments, not text, and
/// the last end within 1 mm (|dx| + |dy|) of the first start.
bool closedForLayout(const ContourNode& contour);

/// Signed area enclosed by the contour, closed from its last end back to its
/// first start; a Bezier pair (kind 1 then kind 2) counts as its exact cubic.
/// Positive when the contour runs clockwise on the screen (y down).
double contourArea(const ContourNode& contour);

/// One kind per contour, indexed [layer][contour]:
/// - Text: contours marked as text;
/// - Mark: every contour of a marker layer (when the rules say so);
/// - Outer: closed contours that no other closed contour of the piece holds;
/// - Hole: closed contours inside another that are round holes of a hole
///   class, or lie on a layer of a hole colour;
/// - Inner: the rest (open lines, and closed lines inside the outline).
std::vector<std::vector<ContourKind>> classifyContours(const PieceNode& piece,
                                                       const ContourKindRules& rules);

/// The area of the piece's outer contours (holes are not subtracted: the
/// material inside a hole is used all the same).
double outerArea(const PieceNode& piece, const ContourKindRules& rules);

} // namespace plaquet
