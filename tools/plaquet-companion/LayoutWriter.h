// Writes what the simulated companion receives into its output folder: each
// layout as JSON and as an SVG drawing, each set of crosses as JSON.
#pragma once

#include "io/core/CompanionExport.h"
#include "io/core/LayoutBlock.h"

#include <nlohmann/json.hpp>
#include <string>

namespace plaquet::companion {

/// Pieces, label texts (UTF-8), group numbers and boxes of a layout.
nlohmann::json layoutJson(const DecodedLayout& layout, uint32_t type);
/// The layout in millimetres (y down), outlines and their labels.
std::string layoutSvg(const DecodedLayout& layout);
nlohmann::json crossesJson(const CalibrationCrosses& crosses);

} // namespace plaquet::companion
