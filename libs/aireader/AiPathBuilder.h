// Collects path construction (move, line, curve, close) in page space and
// turns each painted subpath into an AI path record in millimetres.
#pragma once

#include "libs/aireader/AiPath.h"
#include "libs/curvemath/DrawingLimits.h"

#include <cstddef>
#include <string>

namespace plaquet::ai {

class AiPathBuilder {
public:
    /// Upper bound on the points of one file, so that a small hostile file
    /// (forms drawn inside forms) cannot demand unbounded memory.
    static constexpr size_t kMaxPoints = curvemath::kMaxDrawingPoints;

    /// Coordinates are given in points (1/72 inch).
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void closePath();
    bool hasCurrentPoint() const { return open_; }
    double currentX() const { return curX_; }
    double currentY() const { return curY_; }

    /// Ends the path: painted subpaths become records in `color`; a fill
    /// closes every subpath; `closeFirst` closes the last subpath (s, b).
    void paint(uint32_t color, bool fill, bool closeFirst);
    /// Ends the path without painting (n, N, clipping paths).
    void discard();

    AiPathList& paths() { return paths_; }
    bool full() const { return points_ >= kMaxPoints; }

private:
    void addPoint(double x, double y, int32_t type);
    void finishSubpath();

    AiPathList pending_;  // subpaths of the path under construction
    AiPath current_;
    bool open_ = false;
    double curX_ = 0, curY_ = 0;
    double startX_ = 0, startY_ = 0;
    AiPathList paths_;
    size_t points_ = 0;
};

/// Windows RGB of device colours given as 0..1 components (clamped).
uint32_t rgbColor(double r, double g, double b);
uint32_t grayColor(double gray);
uint32_t cmykColor(double c, double m, double y, double k);

}  // namespace plaquet::ai
