// Chaining of open shapes of one colour whose end points touch within a
// tolerance into single shapes ("合并相连线").
#pragma once

#include "model/OutlineRecords.h"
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

/// Merges the contours of a piece's layers: every contour becomes a shape
/// coloured by its layer, the shapes are merged, and the results are grouped
/// into new layers by colour in order of first appearance, with ordinals 0,
/// 1, 2, ... The first layer's text moves to the new first layer. Empty when
/// nothing remains.
std::vector<LayerNode> mergeConnectedLines(const std::vector<LayerNode>& layers, double tolerance,
                                           MergeSearch search = MergeSearch::Indexed);
/// The same, consuming `layers`: each contour's records are released once
/// its shape is made, so the peak memory of merging a large piece stays near
/// one copy of it.
std::vector<LayerNode> mergeConnectedLines(std::vector<LayerNode>&& layers, double tolerance,
                                           MergeSearch search = MergeSearch::Indexed);

} // namespace plaquet
