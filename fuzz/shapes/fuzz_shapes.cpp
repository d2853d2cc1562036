// Fuzz entry for the shape code on contours as they come from drawings:
// arbitrary segment kinds and coordinates (NaN, infinities, huge values) are
// merged with the indexed and the all-pairs search, which must agree, and
// points are selected, deleted and inserted.
//
// Input: byte 0 picks the tolerance; then records of 18 bytes: kind, flags
// (bit 0 starts a new contour, bits 1-2 the layer), and four coordinates as
// 32-bit floats.
#include "model/shapes/ConnectedLineMerge.h"
#include "model/shapes/ShapePointEditor.h"

#include <cstdint>
#include <cstring>

using namespace plaquet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const double tolerances[] = {0.1, 0, -0.5, 3, 1e-9, 1e30};
    const double d = tolerances[data[0] % 6];
    std::vector<LayerNode> layers(4);
    for (size_t i = 0; i < layers.size(); ++i) {
        layers[i].setOrdinal(static_cast<uint16_t>(i));
        layers[i].setColor(static_cast<uint32_t>(i % 3));
    }
    constexpr size_t kRecord = 18;
    for (size_t at = 1; at + kRecord <= size; at += kRecord) {
        const uint8_t* r = data + at;
        float v[4];
        std::memcpy(v, r + 2, sizeof v);
        LayerNode& layer = layers[(r[1] >> 1) & 3];
        if ((r[1] & 1) || layer.contours.empty())
            layer.contours.emplace_back();
        layer.contours.back().segments.push_back(
            SegmentNode::make(static_cast<int16_t>(r[0] % 4), v[0], v[1], v[2], v[3]));
    }

    const auto fast = mergeConnectedLines(layers, d, MergeSearch::Indexed);
    const auto reference = mergeConnectedLines(layers, d, MergeSearch::AllPairs);
    if (fast != reference)
        __builtin_trap();

    for (LayerNode& layer : layers)
        for (ContourNode& contour : layer.contours) {
            ShapePointEditor editor;
            const float s =
                contour.segments.empty() ? 0 : static_cast<float>(contour.segments[0].x1());
            if (editor.selectInRect({s - 5, s - 5, 10, 10}, contour) == 1)
                editor.deleteSelected(contour);
        }
    for (LayerNode& layer : layers)
        insertPoint(layer.contours, {5, 5}, 0.1);
    return 0;
}
