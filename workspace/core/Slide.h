// The two slides of a placement decision: along a step until contact (then
// back off to the spacing), or out of an overlap (then on by the spacing).
// The overlap question is passed in, so the same slides serve single
// pieces, moving groups and the first copy of a fill.
#pragma once

#include <functional>
#include <optional>

namespace plaquet {

/// Whether the moving shape overlaps when displaced by (dx, dy) mm from the
/// position the slide started at.
using OverlapAt = std::function<bool(double dx, double dy)>;

struct SlideStep {
    double x = 0, y = 0;
};

struct SlideResult {
    bool accepted = false;
    bool limitReached = false; ///< refused because the travel ran out
    double dx = 0, dy = 0;     ///< final displacement from the start
};

/// The step of a drag (dxPx, dyPx) in mm: its larger component is 1 mm.
/// `forward` false gives the reverse direction. (0, 0) gives (0, 0).
SlideStep stepAlong(double dxPx, double dyPx, bool forward);

/// Moves along `step` until the shape touches, refines twice by a factor of
/// 10, backs off and moves S - 0.1 mm back. Refused when the travel
/// (|x| + |y|) exceeds `travelLimit` or the end position overlaps.
SlideResult slideToContact(const OverlapAt& overlaps, SlideStep step, double spacing,
                           double travelLimit);

/// Moves along `step` while the shape overlaps, refines once, and moves on by
/// S - 0.1 mm once free. `sizeLimit` (width, height) refuses a slide whose x
/// or y travel exceeds the shape's size.
SlideResult slideOutOfOverlap(const OverlapAt& overlaps, SlideStep step, double spacing,
                              double travelLimit, std::optional<SlideStep> sizeLimit);

} // namespace plaquet
