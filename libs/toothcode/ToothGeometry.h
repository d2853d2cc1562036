// The tooth alphabet and how a pattern is cut into a closed outline of
// straight segments: V (a V notch), U (a U notch with a round bottom) and H
// (a half-size mark: a box notch of half the depth, set off by the half-size
// spacing). docs/tooth-codes.md shows them.
#pragma once

#include "libs/toothcode/ToothCode.h"

#include <optional>
#include <string>

namespace plaquet::toothcode {

struct ToothResult {
    std::optional<ContourNode> contour; ///< the outline with the notches
    double outXMm = 0;                  ///< where the pattern starts on the outline
    double outYMm = 0;
    Refusal refusal = Refusal::None;
    std::string message; ///< English, for a refusal
};

/// Cuts the pattern of `params` into `contour`, starting at the outline point
/// nearest to (xMm, yMm) and running in the contour's direction. Refused
/// (no contour) for the reasons of `Refusal`; the input is never changed.
ToothResult applyTeeth(const ContourNode& contour, const ToothParams& params, double xMm,
                       double yMm, double mmPerPixel, int32_t mode);

} // namespace plaquet::toothcode
