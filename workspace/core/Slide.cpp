// Slides of the placement decision. Positions are tested where the shape
// is: a step is taken, then tested, and a contact is undone by stepping back.
#include "workspace/core/Slide.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

namespace {

double sign(double v) {
    return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}

// The spacing move: S - 0.1 along the larger axis of the step and the same
// ratio along the smaller one, each with the sign of the step times `dir`.
SlideStep spacingMove(SlideStep step, double spacing, double dir) {
    const double d = spacing - 0.1;
    if (step.x == 0)
        return {0, dir * d * sign(step.y)};
    if (step.y == 0)
        return {dir * d * sign(step.x), 0};
    const double ax = std::fabs(step.x), ay = std::fabs(step.y);
    const double r = std::min(ax, ay) / std::max(ax, ay);
    if (ax >= ay)
        return {dir * d * sign(step.x), dir * r * d * sign(step.y)};
    return {dir * r * d * sign(step.x), dir * d * sign(step.y)};
}

double length(SlideStep s) {
    return std::fabs(s.x) + std::fabs(s.y);
}

} // namespace

SlideStep stepAlong(double dxPx, double dyPx, bool forward) {
    const double f = forward ? 1.0 : -1.0;
    if (dxPx == 0 && dyPx == 0)
        return {};
    if (dxPx == 0)
        return {0, f * sign(dyPx)};
    if (dyPx == 0)
        return {f * sign(dxPx), 0};
    if (std::fabs(dxPx) > std::fabs(dyPx))
        return {f * sign(dxPx), f * sign(dyPx) * std::fabs(dyPx / dxPx)};
    return {f * sign(dxPx) * std::fabs(dxPx / dyPx), f * sign(dyPx)};
}

SlideResult slideToContact(const OverlapAt& overlaps, SlideStep step, double spacing,
                           double travelLimit) {
    SlideResult r;
    if (length(step) == 0)
        return r;
    double x = step.x, y = step.y, travel = length(step);
    int contacts = 0;
    for (;;) {
        if (travel > travelLimit) {
            r.limitReached = true;
            return r;
        }
        if (overlaps(x, y)) {
            x -= step.x;
            y -= step.y;
            step = {step.x / 10, step.y / 10};
            if (++contacts == 2) {
                x -= step.x;
                y -= step.y;
                break;
            }
        } else {
            x += step.x;
            y += step.y;
            travel += length(step);
        }
    }
    const SlideStep back = spacingMove(step, spacing, -1.0);
    r.dx = x + back.x;
    r.dy = y + back.y;
    r.accepted = !overlaps(r.dx, r.dy);
    return r;
}

SlideResult slideOutOfOverlap(const OverlapAt& overlaps, SlideStep step, double spacing,
                              double travelLimit, std::optional<SlideStep> sizeLimit) {
    SlideResult r;
    if (length(step) == 0)
        return r;
    double x = step.x, y = step.y, travel = length(step);
    auto tooFar = [&] {
        if (travel > travelLimit) {
            r.limitReached = true;
            return true;
        }
        return false;
    };
    if (tooFar())
        return r;
    bool freedOnce = false;
    for (;;) {
        if (sizeLimit && (std::fabs(x) > sizeLimit->x || std::fabs(y) > sizeLimit->y))
            return r;
        if (overlaps(x, y)) {
            x += step.x;
            y += step.y;
            travel += length(step);
            if (tooFar())
                return r;
            continue;
        }
        if (freedOnce)
            break;
        // Free for the first time: go back into the overlap and come out
        // again with a finer step.
        freedOnce = true;
        x -= step.x;
        y -= step.y;
        step = {step.x / 10, step.y / 10};
        x += step.x;
        y += step.y;
        travel += length(step);
        if (tooFar())
            return r;
    }
    step = {step.x / 10, step.y / 10};
    const SlideStep on = spacingMove(step, spacing, 1.0);
    r.dx = x + on.x;
    r.dy = y + on.y;
    r.accepted = !overlaps(r.dx, r.dy);
    return r;
}

} // namespace plaquet
