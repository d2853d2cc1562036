// Nesting instances and results as JSON files: a hide with its defects,
// zones, hand-placed pieces and the pieces still to cut, or a strip-packing
// instance (items with a demand and allowed turns in a strip of given height).
#pragma once

#include "nesting/core/NestProblem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet::nesting {

/// Reads either kind of instance; nullopt with `error` set on malformed or
/// oversized input (every number finite, outlines of 3 to 100000 points,
/// at most 100000 pieces).
std::optional<NestProblem> readInstance(std::string_view json, std::string* error = nullptr);

/// The result file: placements by piece name and foot (hide), or by item id
/// with the strip's length and density (strip).
std::string resultJson(const NestProblem& problem, const FillResult& result,
                       const std::string& solver);

/// Reads a result file written for `problem` (for checks and comparisons).
std::optional<std::vector<Placement>> readResult(const NestProblem& problem, std::string_view json,
                                                 std::string* error = nullptr);

} // namespace plaquet::nesting
