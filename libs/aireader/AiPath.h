// The path records the AI reader delivers: one record per painted subpath,
// its points in drawing millimetres (y up), each an anchor or a Bezier
// control point, with the closed flag and the colour it is drawn in.
#pragma once

#include <cstdint>
#include <vector>

namespace plaquet::ai {

struct AiPath {
    static constexpr int32_t kAnchor = 0;
    static constexpr int32_t kControl = 1;

    std::vector<double> x;
    std::vector<double> y;
    /// kAnchor or kControl per point; a curve is anchor, control, control, anchor.
    std::vector<int32_t> types;
    int32_t closed = 0;
    /// Windows RGB: red in the low byte.
    uint32_t color = 0;

    int32_t count() const { return static_cast<int32_t>(x.size()); }
};

using AiPathList = std::vector<AiPath>;

}  // namespace plaquet::ai
