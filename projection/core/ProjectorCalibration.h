// The projector calibration block (96 bytes at the head of para.dat and of the
// companion's type-1 message) and the grid cells (64 bytes each) that follow it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

struct ProjectorCalibration {
    static constexpr size_t kSize = 96;

    int32_t tileColumns = 1;
    int32_t tileRows = 0;
    int32_t tileWidth = 1024;
    int32_t tileHeight = 768;
    int32_t outputStartX = 0;
    int32_t outputEndX = 1024;
    int32_t outputStartY = 0;
    int32_t outputEndY = 768;
    int32_t desktopLeft = 0;
    int32_t desktopTop = 0;
    double workWidthMm = 1200.0;
    double workHeightMm = 900.0;
    double offsetXMm = 0.0;
    double offsetYMm = 0.0;
    int32_t offsetXPx = 0;
    int32_t offsetYPx = 0;
    uint32_t backgroundColor = 0;  // Windows RGB, red in the low byte
    uint32_t gridPresent = 0;      // non-zero when a grid follows
    int32_t gridColumns = 0;
    int32_t gridRows = 0;

    std::array<unsigned char, kSize> toBytes() const;
    /// Reads the 96 bytes at `p` (the caller guarantees they exist).
    static ProjectorCalibration fromBytes(const unsigned char* p);

    /// Cells the block says follow it: rows x columns when the grid-present
    /// word and both counts are non-zero, else 0. Negative counts give 0.
    uint64_t claimedCells() const;

    bool operator==(const ProjectorCalibration&) const = default;
};

struct CalibrationCell {
    static constexpr size_t kSize = 64;

    double x0Mm = 0, y0Mm = 0, x1Mm = 0, y1Mm = 0;
    // Corners A (x0, y0), B (x1, y0), C (x0, y1), D (x1, y1).
    std::array<int32_t, 4> pxX{};
    std::array<int32_t, 4> pxY{};

    std::array<unsigned char, kSize> toBytes() const;
    static CalibrationCell fromBytes(const unsigned char* p);

    bool operator==(const CalibrationCell&) const = default;
};

/// A calibration block with its grid, as stored in para.dat and as received.
struct ProjectorCalibrationData {
    ProjectorCalibration block;
    std::vector<CalibrationCell> grid;  // empty when there is no grid

    bool hasGrid() const { return !grid.empty(); }
    bool operator==(const ProjectorCalibrationData&) const = default;
};

/// Largest grid accepted from a file or a message (cells). A grid of 4096
/// cells is a 64 x 64 mesh, far finer than any projector set-up needs, and
/// keeps a hostile length field from asking for unbounded memory.
constexpr uint64_t kMaxCalibrationCells = 4096;

/// Decodes a block followed by its grid. Returns nothing when the bytes are
/// shorter than 96, or shorter than the grid the block claims, or the grid
/// exceeds kMaxCalibrationCells. A block that claims no grid gets its grid
/// word and counts cleared. Bytes beyond the claimed grid are ignored.
std::optional<ProjectorCalibrationData> decodeProjectorCalibration(std::string_view bytes);
/// Encodes the block and, when a grid is held, the grid; without a grid the
/// grid word and counts are written as 0.
std::string encodeProjectorCalibration(const ProjectorCalibrationData& data);

}  // namespace plaquet
