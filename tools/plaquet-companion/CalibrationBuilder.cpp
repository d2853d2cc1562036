// Grid cells whose corner pixels follow a (keystoned) linear map.
#include "CalibrationBuilder.h"

#include <cmath>

namespace plaquet::companion {

// The canvas is the tile count times the tile size. With the defaults (one 1024x768 tile), the
// negative output ends become 1024 and 768.
ProjectorCalibrationData buildCalibration(const CalibrationOptions& o) {
    ProjectorCalibrationData d;
    ProjectorCalibration& b = d.block;
    b.tileColumns = o.tileColumns;
    b.tileRows = o.tileRows;
    b.tileWidth = o.tileWidth;
    b.tileHeight = o.tileHeight;
    const int canvasW = o.tileColumns * o.tileWidth;
    const int canvasH = o.tileRows * o.tileHeight;
    b.outputStartX = o.outputStartX;
    b.outputEndX = o.outputEndX < 0 ? canvasW : o.outputEndX;
    b.outputStartY = o.outputStartY;
    b.outputEndY = o.outputEndY < 0 ? canvasH : o.outputEndY;
    b.desktopLeft = o.desktopLeft;
    b.desktopTop = o.desktopTop;
    b.workWidthMm = o.workWidthMm;
    b.workHeightMm = o.workHeightMm;
    // With no rows or no columns, the block is returned with gridPresent unset and the grid empty.
    if (o.gridColumns <= 0 || o.gridRows <= 0)
        return d;
    b.gridPresent = 1;
    b.gridColumns = o.gridColumns;
    b.gridRows = o.gridRows;

    // Maps millimetres to canvas pixels. y scales linearly with v. x is squeezed about the canvas
    // centre by 1 - keystone*(1-v). Example: keystone 0.1 at u=0, v=0 gives x = 512 - 0.5*1024*0.9
    // = 51.2, rounded to 51. At v=1 there is no squeeze.
    auto px = [&](double xMm, double yMm) {
        double u = xMm / o.workWidthMm, v = yMm / o.workHeightMm;
        double squeeze = 1.0 - o.keystone * (1.0 - v);
        double x = canvasW / 2.0 + (u - 0.5) * canvasW * squeeze;
        return std::pair<int32_t, int32_t>{static_cast<int32_t>(std::lround(x)),
                                           static_cast<int32_t>(std::lround(v * canvasH))};
    };
    // Cells are appended row by row, so cell (r, c) sits at index r*gridColumns + c. Its corners
    // fill pxX/pxY in the order top-left, top-right, bottom-left, bottom-right.
    const double cellW = o.workWidthMm / o.gridColumns, cellH = o.workHeightMm / o.gridRows;
    for (int r = 0; r < o.gridRows; ++r) {
        for (int c = 0; c < o.gridColumns; ++c) {
            CalibrationCell cell;
            cell.x0Mm = c * cellW;
            cell.y0Mm = r * cellH;
            cell.x1Mm = (c + 1) * cellW;
            cell.y1Mm = (r + 1) * cellH;
            const std::pair<double, double> corners[4] = {{cell.x0Mm, cell.y0Mm},
                                                          {cell.x1Mm, cell.y0Mm},
                                                          {cell.x0Mm, cell.y1Mm},
                                                          {cell.x1Mm, cell.y1Mm}};
            for (int k = 0; k < 4; ++k) {
                auto [x, y] = px(corners[k].first, corners[k].second);
                cell.pxX[k] = x;
                cell.pxY[k] = y;
            }
            d.grid.push_back(cell);
        }
    }
    return d;
}

} // namespace plaquet::companion
