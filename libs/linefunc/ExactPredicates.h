// Orientation and segment-contact predicates whose sign is exact for any
// double input, so that collinear and touching segments are never misjudged
// by rounding.
#pragma once

namespace plaquet {

/// Sign of the turn a -> b -> c: +1 counter-clockwise (in x-right, y-up
/// terms), -1 clockwise, 0 exactly collinear.
int orient2d(double ax, double ay, double bx, double by, double cx, double cy);

/// True when the closed segments p0-p1 and q0-q1 share at least one point
/// (crossing, touching at an end, or overlapping collinearly).
bool segmentsTouch(double p0x, double p0y, double p1x, double p1y, double q0x, double q0y,
                   double q1x, double q1y);

} // namespace plaquet
