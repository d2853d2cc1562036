// Handing the layout to the companion cutting program (export, export and
// cut) and the calibration crosses it is asked to cut. Headless: the window
// side finds and sends through the given port and carries out the outcome.
#pragma once

#include "model/Project.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace plaquet {

/// How the program reaches the companion: `find` looks for it (true when it
/// is there), `send` delivers one message and reports whether it was handled.
struct CompanionPort {
    std::function<bool()> find;
    std::function<bool(uint32_t type, std::string_view bytes)> send;
};

/// Which pieces share a group number on their labels (`fill_type`).
enum class LabelGrouping { BySize = 0, ByName = 1 };

struct ExportRequest {
    bool cut = false;        ///< "export and cut" (22) rather than "export" (21)
    bool flagExport = false; ///< `flag_export`
    bool minimiseApp = true; ///< `min_app`
    LabelGrouping grouping = LabelGrouping::BySize;
};

struct ExportOutcome {
    enum class Status {
        NoCompanion,   ///< nobody to send to: nothing at all happens
        NothingPlaced, ///< show `messageTextId`
        SendFailed,    ///< the companion went away: no change
        Sent,
    };
    Status status = Status::NoCompanion;
    int messageTextId = 0;        ///< 100039 when nothing is placed
    bool hideExportPanel = false; ///< the projector's export panel
    bool hideProjector = false;
    bool minimiseMainWindow = false;
    bool updateShowProjection = false; ///< refresh the "show projection" caption
    size_t piecesMarked = 0;           ///< placed pieces given the exported mark
};

/// The layout block for the placed pieces of `project`: marker layers left
/// out when the layout carries them, names and sizes from each piece's
/// source counts, group numbers by `grouping`.
std::string buildExportBlock(const Project& project, LabelGrouping grouping);

/// Runs an export: finds the companion, sends the block as 21 or 22, marks
/// the placed pieces as exported when asked (only after the companion took
/// the layout), and says what the windows must do.
ExportOutcome exportLayout(Project& project, const ExportRequest& request,
                           const CompanionPort& port);

/// Nine cross positions in machine millimetres (x, y).
using CalibrationCrosses = std::array<std::pair<double, double>, 9>;
inline constexpr size_t kCrossesSize = 144;
std::string encodeCrosses(const CalibrationCrosses& crosses);
/// False unless `bytes` is exactly 144 bytes.
bool decodeCrosses(std::string_view bytes, CalibrationCrosses& out);

/// Sends the crosses as type 23 when a companion is there. True when they were
/// delivered: the main window is then minimised.
bool sendCalibrationCrosses(const CalibrationCrosses& crosses, const CompanionPort& port);

} // namespace plaquet
