// Plane geometry the nesting engine needs: rings (closed outlines, last point
// not repeated), turns, offsets, distances and the circles inscribed in a
// piece.
#pragma once

#include "libs/linefunc/LineSegment.h"

#include <vector>

namespace plaquet::nesting {

struct Pt {
    double x = 0, y = 0;
};
using Ring = std::vector<Pt>;

struct Circle {
    double x = 0, y = 0, r = 0;
};

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

double signedArea(const Ring& ring);
/// True when two edges of the ring that are not neighbours meet (the outline
/// crosses or touches itself); repeated points are passed over.
bool selfCrossing(const Ring& ring);
/// The convex hull, counter-clockwise.
Ring convexHull(Ring points);
/// Area of `region` that none of `cover` covers (each ring even-odd), however
/// the covers overlap one another or reach past the region. Exact for
/// straight edges, except where edges of two rings cross between two vertex
/// heights (then off by a sliver).
double uncoveredArea(const Ring& region, const std::vector<Ring>& cover);
Box boxOf(const Ring& ring);
/// Turned about (0, 0) by `degrees` counter-clockwise; quarter turns are exact.
Ring rotated(const Ring& ring, double degrees);
/// Mirrored in the y axis and moved back to x >= 0 (a right foot from a left one).
Ring mirroredX(const Ring& ring);
/// The outer rings of the ring grown by `delta` (> 0) or shrunk (< 0) with
/// round corners; every point of the result lies at least |delta| - 0.01 mm
/// and at most |delta| from the ring.
std::vector<Ring> offsetRing(const Ring& ring, double delta);
std::vector<LineSegment> segmentsOf(const Ring& ring);
/// Even-odd containment (points on the boundary may go either way).
bool pointInRing(const Ring& ring, Pt p);
/// Distance from p to the nearest point of the ring's boundary.
double distanceToBoundary(const Ring& ring, Pt p);
/// Least distance between two outlines as areas: 0 when they overlap or one
/// holds the other.
double ringDistance(const Ring& a, const Ring& b);
/// The pole of inaccessibility (the inside point farthest from the boundary,
/// to `precision`) as the first circle, then up to `maxCount - 1` further
/// circles, each the largest inside the ring and outside the earlier ones,
/// while they stay useful (at least `leastShare` of the first and `leastRadius`).
std::vector<Circle> inscribedCircles(const Ring& ring, int maxCount, double precision = 0.25,
                                     double leastShare = 1.0 / 3, double leastRadius = 1.0);

} // namespace plaquet::nesting
