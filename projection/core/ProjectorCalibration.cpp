// Byte layout of the projector calibration block and its grid cells.
#include "ProjectorCalibration.h"

#include "ByteIO.h"

namespace plaquet {

// Fields go at fixed offsets in declaration order. Ten 32-bit integers fill bytes 0-39, the four
// doubles fill 40-71, and six 32-bit words fill 72-95. fromBytes reads the same offsets, so a
// round trip reproduces every field.
std::array<unsigned char, ProjectorCalibration::kSize> ProjectorCalibration::toBytes() const {
    std::array<unsigned char, kSize> b{};
    unsigned char* p = b.data();
    writeLE(p + 0, tileColumns);
    writeLE(p + 4, tileRows);
    writeLE(p + 8, tileWidth);
    writeLE(p + 12, tileHeight);
    writeLE(p + 16, outputStartX);
    writeLE(p + 20, outputEndX);
    writeLE(p + 24, outputStartY);
    writeLE(p + 28, outputEndY);
    writeLE(p + 32, desktopLeft);
    writeLE(p + 36, desktopTop);
    writeLE(p + 40, workWidthMm);
    writeLE(p + 48, workHeightMm);
    writeLE(p + 56, offsetXMm);
    writeLE(p + 64, offsetYMm);
    writeLE(p + 72, offsetXPx);
    writeLE(p + 76, offsetYPx);
    writeLE(p + 80, backgroundColor);
    writeLE(p + 84, gridPresent);
    writeLE(p + 88, gridColumns);
    writeLE(p + 92, gridRows);
    return b;
}

ProjectorCalibration ProjectorCalibration::fromBytes(const unsigned char* p) {
    ProjectorCalibration c;
    c.tileColumns = readLE<int32_t>(p + 0);
    c.tileRows = readLE<int32_t>(p + 4);
    c.tileWidth = readLE<int32_t>(p + 8);
    c.tileHeight = readLE<int32_t>(p + 12);
    c.outputStartX = readLE<int32_t>(p + 16);
    c.outputEndX = readLE<int32_t>(p + 20);
    c.outputStartY = readLE<int32_t>(p + 24);
    c.outputEndY = readLE<int32_t>(p + 28);
    c.desktopLeft = readLE<int32_t>(p + 32);
    c.desktopTop = readLE<int32_t>(p + 36);
    c.workWidthMm = readLE<double>(p + 40);
    c.workHeightMm = readLE<double>(p + 48);
    c.offsetXMm = readLE<double>(p + 56);
    c.offsetYMm = readLE<double>(p + 64);
    c.offsetXPx = readLE<int32_t>(p + 72);
    c.offsetYPx = readLE<int32_t>(p + 76);
    c.backgroundColor = readLE<uint32_t>(p + 80);
    c.gridPresent = readLE<uint32_t>(p + 84);
    c.gridColumns = readLE<int32_t>(p + 88);
    c.gridRows = readLE<int32_t>(p + 92);
    return c;
}

// Both counts are widened before multiplying, so the product stays exact: 65536 x 65536 gives 2^32
// instead of overflowing an int32.
uint64_t ProjectorCalibration::claimedCells() const {
    if (gridPresent == 0 || gridColumns <= 0 || gridRows <= 0)
        return 0;
    return static_cast<uint64_t>(gridColumns) * static_cast<uint64_t>(gridRows);
}

// Cell layout: the four millimetre edges as doubles at 0-31, then the four corner x pixels at
// 32-47 and the four y pixels at 48-63. Both arrays are in A, B, C, D order.
std::array<unsigned char, CalibrationCell::kSize> CalibrationCell::toBytes() const {
    std::array<unsigned char, kSize> b{};
    unsigned char* p = b.data();
    writeLE(p + 0, x0Mm);
    writeLE(p + 8, y0Mm);
    writeLE(p + 16, x1Mm);
    writeLE(p + 24, y1Mm);
    for (int i = 0; i < 4; ++i) {
        writeLE(p + 32 + 4 * i, pxX[i]);
        writeLE(p + 48 + 4 * i, pxY[i]);
    }
    return b;
}

CalibrationCell CalibrationCell::fromBytes(const unsigned char* p) {
    CalibrationCell c;
    c.x0Mm = readLE<double>(p + 0);
    c.y0Mm = readLE<double>(p + 8);
    c.x1Mm = readLE<double>(p + 16);
    c.y1Mm = readLE<double>(p + 24);
    for (int i = 0; i < 4; ++i) {
        c.pxX[i] = readLE<int32_t>(p + 32 + 4 * i);
        c.pxY[i] = readLE<int32_t>(p + 48 + 4 * i);
    }
    return c;
}

std::optional<ProjectorCalibrationData> decodeProjectorCalibration(std::string_view bytes) {
    if (bytes.size() < ProjectorCalibration::kSize)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    ProjectorCalibrationData d;
    d.block = ProjectorCalibration::fromBytes(p);
    uint64_t cells = d.block.claimedCells();
    // A block that claims no usable grid is still accepted. Its grid word and counts are zeroed,
    // so a negative count or a stray present flag does not carry into the decoded data.
    if (cells == 0) {
        d.block.gridPresent = 0;
        d.block.gridColumns = 0;
        d.block.gridRows = 0;
        return d;
    }
    // The cell cap is checked before the length, so reserve below never sees an unbounded count.
    if (cells > kMaxCalibrationCells)
        return std::nullopt;
    // Comparing the whole cells available with the claim avoids multiplying the claim by 64. A 3 x
    // 2 grid needs 6 cells, so at least 96 + 384 = 480 bytes; 479 bytes hold only 5 whole cells
    // and fail.
    if ((bytes.size() - ProjectorCalibration::kSize) / CalibrationCell::kSize < cells)
        return std::nullopt;
    d.grid.reserve(static_cast<size_t>(cells));
    for (uint64_t i = 0; i < cells; ++i)
        d.grid.push_back(CalibrationCell::fromBytes(p + ProjectorCalibration::kSize +
                                                    i * CalibrationCell::kSize));
    return d;
}

std::string encodeProjectorCalibration(const ProjectorCalibrationData& data) {
    ProjectorCalibrationData d = data;
    // The grid is written only when the cells held match the block's claim exactly. Otherwise the
    // grid is dropped and the header says there is none, so decodeProjectorCalibration can read
    // the output back.
    bool grid = d.block.claimedCells() > 0 && d.block.claimedCells() == d.grid.size();
    if (!grid) {
        d.block.gridPresent = 0;
        d.block.gridColumns = 0;
        d.block.gridRows = 0;
    }
    auto head = d.block.toBytes();
    std::string out(reinterpret_cast<const char*>(head.data()), head.size());
    if (grid) {
        for (const auto& c : d.grid) {
            auto b = c.toBytes();
            out.append(reinterpret_cast<const char*>(b.data()), b.size());
        }
    }
    return out;
}

}  // namespace plaquet
