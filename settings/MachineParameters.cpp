// Loading and saving para.dat.
#include "MachineParameters.h"

#include "platform/AtomicFile.h"

#include <filesystem>
#include <fstream>

namespace plaquet {

void MachineParameters::load(const std::string& path) {
    calibration = ProjectorCalibrationData{};
    calibration.block.workWidthMm = 1200.0;
    calibration.block.workHeightMm = 900.0;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        projectionAvailable = false;
        return;
    }
    constexpr size_t kMaxBytes =
        ProjectorCalibration::kSize + kMaxCalibrationCells * CalibrationCell::kSize;
    // Like the original reader, look only at the head of the file: a grid
    // larger than the limit then reads as truncated and leaves the defaults.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::string bytes(kMaxBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    auto decoded = decodeProjectorCalibration(bytes);
    if (!decoded)
        return;
    calibration = *decoded;
    if (calibration.hasGrid())
        projectionAvailable = false;
}

std::string MachineParameters::save(const std::string& path) const {
    return writeFileAtomically(path, encodeProjectorCalibration(calibration));
}

}  // namespace plaquet
