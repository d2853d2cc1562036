// Curve sectioning: turns a cubic Bezier into a chain of straight sections.
//
// The three numbers the callers pass (0.2, the step value, 0.7) mean:
//   chordTolerance  the largest distance, in mm, the curve may stray from a
//                   section (estimated from the control points, so it holds);
//   maxSection      the longest a section may be, in mm (<= 0: no limit);
//   angleLimit      the most the curve's direction may turn along one
//                   section, in radians.
// A section is split in halves until all three hold, so a gentle curve gets
// few sections and a tight one many.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace plaquet::curvemath {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

/// Points of the chain from p0 to p3, both included exactly. Non-finite
/// input, or a curve that would need absurdly many sections, is cut short:
/// the chain is always finite and always ends on p3.
std::vector<Point> sectionCubic(Point p0, Point p1, Point p2, Point p3, double chordTolerance,
                                double maxSection, double angleLimit);

/// As above, appending the points after p0 to `out` (for callers that build
/// one long chain without copying).
void appendCubicSections(Point p0, Point p1, Point p2, Point p3, double chordTolerance,
                         double maxSection, double angleLimit, std::vector<Point>& out);

/// How many sections appendCubicSections appends for the same arguments,
/// worked out the same way but without storing them (to weigh what a
/// drawing's curves would become before making them).
size_t countCubicSections(Point p0, Point p1, Point p2, Point p3, double chordTolerance,
                          double maxSection, double angleLimit);

/// An axis-aligned box; an empty box has min above max.
struct Box {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    bool empty() const { return !(minX <= maxX && minY <= maxY); }
    void add(Point p) {
        minX = p.x < minX ? p.x : minX;
        maxX = p.x > maxX ? p.x : maxX;
        minY = p.y < minY ? p.y : minY;
        maxY = p.y > maxY ? p.y : maxY;
    }
};

/// Grows `box` by the tight box of the cubic Bezier p0..p3: its end points
/// and the extremes the curve reaches between them, never the control points
/// themselves (they may lie far outside the drawn curve). Every reader boxes
/// its curves with this.
void addCubicToBox(Point p0, Point p1, Point p2, Point p3, Box& box);

/// Halving depth limit: at most 2^kMaxDepth sections per curve. 1024
/// sections of 2 mm cover an arc of 2 m, longer than any piece; the limit
/// keeps a hostile file from turning each curve into millions of lines.
constexpr int kMaxDepth = 10;

} // namespace plaquet::curvemath
