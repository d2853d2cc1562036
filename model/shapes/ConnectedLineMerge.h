// Chaining of open shapes of one colour whose end points touch within a
// tolerance into single shapes ("合并相连线").
#pragma once

#include "model/shapes/CShape.h"

#include <memory>
#include <vector>

namespace plaquet {

/// How the merge finds the shapes that may touch the current one. Both give
/// the same result; AllPairs compares every remaining shape and serves as the
/// reference for the indexed search.
enum class MergeSearch { Indexed, AllPairs };

/// Merges `shapes` (in their list order) with the tolerance |tolerance|,
/// compared per axis. Closed shapes pass through, shapes whose points all
/// coincide are dropped, chains keep the sequence of their first shape and
/// the result is in sequence order. Sequence numbers are assigned from the
/// input order.
std::vector<std::unique_ptr<CShape>>
mergeConnectedShapes(std::vector<std::unique_ptr<CShape>> shapes, double tolerance,
                     MergeSearch search = MergeSearch::Indexed);

} // namespace plaquet
