// Builds the calibration block and grid the simulated companion sends: the
// work area mapped onto the projector canvas, optionally with a keystone.
#pragma once

#include "projection/core/ProjectorCalibration.h"

namespace plaquet::companion {

struct CalibrationOptions {
    int tileColumns = 1, tileRows = 1;
    int tileWidth = 1024, tileHeight = 768;
    /// Output pixel range; a negative end means the whole canvas.
    int outputStartX = 0, outputEndX = -1, outputStartY = 0, outputEndY = -1;
    int desktopLeft = 0, desktopTop = 0;
    double workWidthMm = 1200, workHeightMm = 900;
    int gridColumns = 8, gridRows = 6; ///< 0 for a block without grid
    /// The projected top edge is narrower than the bottom one by this
    /// fraction of the width, as with a projector tilted toward the table.
    double keystone = 0;
};

ProjectorCalibrationData buildCalibration(const CalibrationOptions& options);

} // namespace plaquet::companion
