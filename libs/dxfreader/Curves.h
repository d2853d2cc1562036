// Turns the curves of drawings into cubic Beziers: circular and elliptical
// arcs, polyline bulges, B-splines of any degree (rational or not) and
// splines given only by fit points.
#pragma once

#include "libs/dxfreader/Outline.h"

#include <string>
#include <vector>

namespace plaquet::dxf {

/// Appends the arc of the unit circle from `startRad` sweeping `sweepRad`
/// (positive counter-clockwise), mapped by `frame`, as cubic Beziers of at
/// most 90 degrees each. Pieces are split at the quadrant angles so that the
/// extremes of a circle land on segment ends, and made shorter for large
/// radii so the curve stays within about 2 micrometres of the true arc.
/// `sizeMm` is the largest radius the arc has once drawn, in millimetres.
void appendArc(std::vector<PathSegment>& out, const Affine2& frame, double startRad,
               double sweepRad, double sizeMm);

/// Appends the polyline segment a -> b with the given bulge (tangent of a
/// quarter of the included angle; positive turns counter-clockwise).
/// `scaleToMm` is the factor from these coordinates to drawn millimetres.
void appendBulge(std::vector<PathSegment>& out, Vec2 a, Vec2 b, double bulge, double scaleToMm);

struct SplineData {
    int degree = 3;
    std::vector<double> knots;
    std::vector<Vec2> control;
    std::vector<double> weights; // empty, or one per control point
    std::vector<Vec2> fit;
    bool hasStartTangent = false, hasEndTangent = false;
    Vec2 startTangent, endTangent;
    bool closed = false;
};

/// Converts a spline into cubic Beziers: exact for degrees 1 to 3 without
/// weights, otherwise fitted within `toleranceDrawing` (in the spline's own
/// units). Uses the control points when they form a valid B-spline, else the
/// fit points. Returns false with `why` set when neither is usable.
bool splineToBeziers(const SplineData& spline, double toleranceDrawing,
                     std::vector<PathSegment>& out, std::string& why);

/// The largest degree accepted; higher degrees are refused rather than
/// converted at a cost that grows with the square of the degree.
constexpr int kMaxSplineDegree = 31;

} // namespace plaquet::dxf
