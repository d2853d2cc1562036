// An independent check of a layout on the original outlines (no grown
// outlines, no grid): distances between outlines segment by segment.
#pragma once

#include "nesting/core/NestProblem.h"

#include <string>
#include <vector>

namespace plaquet::nesting {

struct CheckReport {
    bool feasible = true;
    std::vector<std::string> errors;
    double placedArea = 0;
    double length = 0; // strip problems: right end of the pieces
};

/// Hide problems: every piece inside the region at >= gap from its edge, >=
/// gap from obstacles, zones of a too-low grade and other pieces (less the
/// tolerance); turns allowed; counts within the quantities. Strip problems:
/// inside the strip, no two pieces overlapping by more than the tolerance.
CheckReport checkLayout(const NestProblem& problem, const std::vector<Placement>& placements,
                        double tolerance = 0.01);

} // namespace plaquet::nesting
