// Grouping loose contours into pieces by containment.
#pragma once

#include "model/OutlineRecords.h"

#include <vector>

namespace plaquet::groupcalc {

/// Offset of the f64 that carries the caller's running index (index + 0.001)
/// through the grouping, and of the u32 that marks the first contour of each
/// group with 1 (0 on the others).
constexpr size_t kCarriedIndexOffset = 24;
constexpr size_t kGroupStartOffset = 4;

double carriedIndex(const ContourNode& c);
void setCarriedIndex(ContourNode& c, double value);
bool isGroupStart(const ContourNode& c);

/// Reorders `contours` (flattened, boxes filled in) into groups and marks
/// each group's first contour. Every outermost closed contour starts a group;
/// a contour inside it (a closed one wholly inside, an open line with all its
/// points inside) joins the group of the outermost contour that holds it;
/// each contour inside no closed contour forms a group of its own.
/// Groups follow the order of their first contour in the input.
void groupShapes(std::vector<ContourNode>& contours);

}  // namespace plaquet::groupcalc
