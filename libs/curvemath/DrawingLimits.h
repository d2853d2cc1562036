// Limits every drawing reader applies to what a file may ask for: how many
// points it may hold and how large a piece may be, so a damaged or hostile
// file is refused with its reason instead of filling memory or the layout.
#pragma once

#include <cstddef>
#include <string>

namespace plaquet::curvemath {

/// The most points one drawing may hold (each reader counts what it stores).
constexpr size_t kMaxDrawingPoints = size_t{16} << 20;

/// The most line sections the curves of one drawing may become in the
/// layout's working copy (flattened in steps of at most 2 mm): 4 Mi sections,
/// 8 km of curve, eight times the curves of the largest grading files. The
/// file is small whatever its curves' length (a circle is one instruction),
/// but each section is a record of the working copy, so a drawing beyond this
/// (huge circles from wrong units, hostile data) is refused before any is made.
constexpr size_t kMaxCurveSections = size_t{4} << 20;

/// The largest width or height of a piece, in millimetres: no cutting table
/// is longer than 100 m, so anything larger comes from wrong units or broken
/// coordinates, and would wreck normalisation and layout.
constexpr double kMaxPieceExtentMm = 100'000.0;

/// Empty when a piece of this box (drawing millimetres) is acceptable;
/// otherwise why not, naming `what` ("the drawing", "piece \"A\"").
std::string pieceExtentProblem(const std::string& what, double minX, double minY, double maxX,
                               double maxY);

} // namespace plaquet::curvemath
