// How much material a layout uses: the length of table it takes from the
// work area's left edge, and the share of that strip its pieces cover.
#pragma once

#include "io/core/ContourKinds.h"
#include "model/Project.h"

#include <cstddef>
#include <string>

namespace plaquet {

struct MaterialUse {
    size_t placed = 0;
    /// The right-most x of any placed piece (its box in the layout), from the
    /// work area's left edge at x = 0; 0 when nothing is placed.
    double usedLengthMm = 0;
    /// The area of the placed pieces' outer contours, holes included.
    double pieceAreaMm2 = 0;
    /// pieceAreaMm2 over usedLengthMm times the work height, in percent; 0
    /// when the strip is empty.
    double utilisationPercent = 0;
    /// The project lies on a hide: the area it can use (hide less holes and
    /// defect zones) and the share of it the pieces cover, in percent.
    bool onHide = false;
    double usableHideMm2 = 0;
    double hideUtilisationPercent = 0;
};

/// Figures of the project's placed pieces for a work area `workHeightMm`
/// high. Marker layers of a cutting layout are no piece material.
MaterialUse materialUse(const Project& project, double workHeightMm,
                        const ContourKindRules& rules = {});

/// "<label> 1234.5 mm  <label> 78.9%": one decimal each; on a hide
/// "  <hideLabel> 64.2%" follows.
std::string formatMaterialUse(const MaterialUse& use, const std::string& lengthLabel,
                              const std::string& utilisationLabel,
                              const std::string& hideLabel = {});

} // namespace plaquet
