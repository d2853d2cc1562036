// What the program does with the messages the companion cutting program
// sends: type 1 replaces the projector calibration block and grid. Checked
// whole before anything changes; the window side only carries out the
// returned update.
#pragma once

#include "MachineParameters.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plaquet {

/// Message types of the companion link.
enum CompanionMessage : uint32_t {
    kCompanionCalibration = 1,   ///< companion -> program: block and grid
    kCompanionAnnounce = 20,     ///< program -> companion: four zero bytes
    kCompanionExport = 21,       ///< program -> companion: layout block
    kCompanionExportAndCut = 22, ///< program -> companion: layout block, cut now
    kCompanionCrosses = 23,      ///< program -> companion: nine (x, y) mm pairs
};

/// A type-1 message is at most a block and the largest grid we hold.
inline constexpr size_t kMaxCalibrationMessageBytes =
    ProjectorCalibration::kSize + kMaxCalibrationCells * CalibrationCell::kSize;

/// A type-1 message checked and decoded, or the reason it was refused.
struct CalibrationMessage {
    std::optional<ProjectorCalibrationData> data;
    std::string error;
};

/// Accepts exactly a 96-byte block followed by the grid it announces (none
/// unless the grid word and both counts are non-zero): no counts below 0, at
/// most kMaxCalibrationCells cells, finite positive work area, finite
/// millimetre values.
CalibrationMessage decodeCalibrationMessage(std::string_view bytes);

/// The changes the main window makes after a calibration block was applied.
struct CalibrationUpdate {
    double workWidthMm = 0; ///< for the window and the calibration library's machine range
    double workHeightMm = 0;
    bool projectionAvailable = false;
    bool showProjector = false;   ///< show (and place) the projector window, else hide it
    int showProjectionTextId = 0; ///< caption of "show projection": 100029 or 100028
    std::string saveError;        ///< "" when para.dat was rewritten
};

/// Caption id of the show-projection button.
inline int showProjectionTextId(bool projectionAvailable, bool projectorVisible) {
    return projectionAvailable && projectorVisible ? 100029 : 100028;
}

class CompanionReceiver {
public:
    CompanionReceiver(MachineParameters& machine, std::string paraDatPath);

    /// Handles one message and returns the result for the sender: 1 when a
    /// calibration block was applied, 0 when refused or not ours to handle.
    int32_t handle(uint32_t type, std::string_view bytes);

    /// Called after a block was applied.
    std::function<void(const CalibrationUpdate&)> onCalibration;
    /// Called with the reason when a calibration block is refused.
    std::function<void(const std::string&)> onRefused;
    /// Receives one line per refusal or failure; stderr when unset.
    std::function<void(const std::string&)> onLog;

private:
    void log(const std::string& line) const;

    MachineParameters& mMachine;
    std::string mParaDatPath;
};

} // namespace plaquet
