// Classification of a piece's contours into outline, inner lines, holes and
// text, recoloured with the configured colours; and curve preparation for
// size marks.
#pragma once

#include "model/OutlineRecords.h"

#include <cstdint>
#include <optional>

namespace plaquet::pieceproc {

struct Colors {
    uint32_t outer = 3499673;
    uint32_t inner = 8012577;
    uint32_t text = 5093108;
    uint32_t hole[4] = {65535, 16711935, 16776960, 65280};
};

/// Hole classes by diameter (mm): 1 up to 2.5, 2 up to 4.5, 3 up to 8,
/// 4 up to 20. Larger round contours are not holes. Returns 0 for none.
int holeClass(double diameterMm);

/// The diameter of a closed contour that is round (a circle within 5% in
/// radius and aspect), or nothing.
std::optional<double> roundDiameter(const ContourNode& contour);

/// A new ring where each piece's contours are regrouped into layers by
/// class: the outline (the largest closed contour) when `dealInout` is on,
/// inner lines, text (contours marked 1.0), and the four hole classes when
/// `dealHole` is on. Layers come in that order, numbered from 1; the first
/// layer keeps the piece's text block. Nothing when neither switch is on or
/// the ring is empty.
std::optional<PieceRing> classify(const PieceRing& ring, const Colors& colors, bool dealInout,
                                  bool dealHole);
/// The same, taking the contours of `ring` over instead of copying them
/// (the ring is left empty of contours); when nothing is returned the ring
/// is untouched.
std::optional<PieceRing> classify(PieceRing&& ring, const Colors& colors, bool dealInout,
                                  bool dealHole);

/// A copy of `contour` with every curve replaced by straight sections, for
/// tooth-mark generation.
ContourNode prepareForSizeMarks(const ContourNode& contour);

}  // namespace plaquet::pieceproc
