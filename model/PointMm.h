// A point in machine millimetres (y grows downward, as on the canvas).
#pragma once

namespace plaquet {

struct PointMm {
    double x = 0;
    double y = 0;
    bool operator==(const PointMm&) const = default;
};

} // namespace plaquet
