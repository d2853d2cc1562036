// Calibration grids for the projection tests and the projector benchmark:
// regular, keystoned and irregular meshes over one or more projector tiles.
#pragma once

#include "projection/core/ProjectorCalibration.h"

#include <cmath>
#include <random>
#include <vector>

namespace plaquet::testgrid {

// With the defaults this is one 1024 x 768 px tile and an 8 x 6 grid of cells over 1200 x 900 mm.
struct GridSpec {
    int tileColumns = 1, tileRows = 1;
    int tileWidth = 1024, tileHeight = 768;
    double workWidthMm = 1200, workHeightMm = 900;
    int columns = 8, rows = 6;
    double keystone = 0;    ///< top edge narrower than the bottom by this fraction
    double jitterPx = 0;    ///< random corner displacement (cells stay independent)
    double edgeJitter = 0;  ///< random spacing of the mm edges, fraction of a cell
    unsigned seed = 1;
};

inline ProjectorCalibrationData makeGrid(const GridSpec& s) {
    ProjectorCalibrationData d;
    ProjectorCalibration& b = d.block;
    b.tileColumns = s.tileColumns;
    b.tileRows = s.tileRows;
    b.tileWidth = s.tileWidth;
    b.tileHeight = s.tileHeight;
    // The canvas spans all tiles, and the output range is set to cover all of it.
    const int canvasW = s.tileColumns * s.tileWidth, canvasH = s.tileRows * s.tileHeight;
    b.outputStartX = 0;
    b.outputEndX = canvasW;
    b.outputStartY = 0;
    b.outputEndY = canvasH;
    b.workWidthMm = s.workWidthMm;
    b.workHeightMm = s.workHeightMm;
    b.gridPresent = 1;
    b.gridColumns = s.columns;
    b.gridRows = s.rows;
    // A seeded generator gives the same grid for the same spec. The edges draw from it first, then
    // the corner jitter.
    std::mt19937 rng(s.seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Returns n + 1 positions. For 8 columns over 1200 mm they lie 150 mm apart, and each inner
    // edge moves by up to edgeJitter × 150 mm. The first and last edges stay at 0 and at the
    // extent.
    auto edges = [&](int n, double extent) {
        std::vector<double> e(n + 1);
        for (int i = 0; i <= n; ++i)
            e[i] = extent * i / n + (i > 0 && i < n ? unit(rng) * s.edgeJitter * extent / n : 0);
        return e;
    };
    const std::vector<double> xs = edges(s.columns, s.workWidthMm);
    const std::vector<double> ys = edges(s.rows, s.workHeightMm);
    // Turns mm into px. The width is scaled by 1 − keystone at the top (v = 0) and by 1 at the
    // bottom. With keystone 0.2, the top-left corner lands at x = 512 − 0.5 × 1023 × 0.8 = 102.8,
    // rounded to 103.
    auto px = [&](double xMm, double yMm, int k) {
        const double u = xMm / s.workWidthMm, v = yMm / s.workHeightMm;
        const double squeeze = 1.0 - s.keystone * (1.0 - v);
        double x = canvasW / 2.0 + (u - 0.5) * (canvasW - 1) * squeeze;
        double y = v * (canvasH - 1);
        // Jitter is drawn once per corner of each cell, so the shared corners of neighbouring
        // cells move independently.
        if (s.jitterPx > 0) {
            x += unit(rng) * s.jitterPx;
            y += unit(rng) * s.jitterPx;
        }
        (void)k;
        return std::pair<int32_t, int32_t>{int32_t(std::lround(x)), int32_t(std::lround(y))};
    };
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c) {
            CalibrationCell cell;
            cell.x0Mm = xs[c];
            cell.x1Mm = xs[c + 1];
            cell.y0Mm = ys[r];
            cell.y1Mm = ys[r + 1];
            // Corner order: top-left, top-right, bottom-left, bottom-right.
            const double cx[4] = {cell.x0Mm, cell.x1Mm, cell.x0Mm, cell.x1Mm};
            const double cy[4] = {cell.y0Mm, cell.y0Mm, cell.y1Mm, cell.y1Mm};
            for (int k = 0; k < 4; ++k) {
                auto [x, y] = px(cx[k], cy[k], k);
                cell.pxX[k] = x;
                cell.pxY[k] = y;
            }
            // Cells are stored row by row, left to right.
            d.grid.push_back(cell);
        }
    return d;
}

} // namespace plaquet::testgrid
