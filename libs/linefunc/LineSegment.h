// A straight segment in millimetres, the unit the overlap test works on.
#pragma once

namespace plaquet {

struct LineSegment {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

} // namespace plaquet
