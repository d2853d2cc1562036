// para.dat: the last calibration block and grid the companion program sent.
#pragma once

#include "projection/core/ProjectorCalibration.h"

#include <string>

namespace plaquet {

struct MachineParameters {
    ProjectorCalibrationData calibration;
    /// Cleared when para.dat is missing or holds a grid; set when the
    /// companion sends a block with a grid.
    bool projectionAvailable = true;

    double workWidthMm() const { return calibration.block.workWidthMm; }
    double workHeightMm() const { return calibration.block.workHeightMm; }

    /// Work area 1200 x 900 mm, then the file when it exists and is whole.
    /// A file shorter than 96 bytes or than the grid it claims leaves the
    /// defaults in place (never a half-read block).
    void load(const std::string& path);
    /// Writes the block and its grid atomically. Returns "" or the reason.
    std::string save(const std::string& path) const;
};

}  // namespace plaquet
