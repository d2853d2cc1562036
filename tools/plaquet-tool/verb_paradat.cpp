// plaquet-tool paradat FILE: the calibration block of a para.dat as JSON.
#include "Verb.h"

#include "projection/core/ProjectorCalibration.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace plaquet::tool {

namespace {

int paradat(const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw ToolError("usage: plaquet-tool paradat FILE");
    std::ifstream in(args[0], std::ios::binary);
    if (!in)
        throw ToolError("cannot open " + args[0]);
    constexpr size_t kMax = ProjectorCalibration::kSize + kMaxCalibrationCells * CalibrationCell::kSize;
    // The same read as in map: one byte more than the largest valid size is requested.
    std::string bytes(kMax + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() < ProjectorCalibration::kSize)
        throw ToolError(args[0] + ": " + std::to_string(bytes.size()) +
                        " bytes, shorter than the 96-byte calibration block");
    // The header is read without any checks. This lets the error report the grid size the block
    // claims, even when decoding fails.
    auto raw = ProjectorCalibration::fromBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
    auto data = decodeProjectorCalibration(bytes);
    if (!data)
        throw ToolError(args[0] + ": the block claims " + std::to_string(raw.gridColumns) + " x " +
                        std::to_string(raw.gridRows) + " grid cells but the file holds " +
                        std::to_string((bytes.size() - ProjectorCalibration::kSize) / 64) +
                        " (or more than the limit of " + std::to_string(kMaxCalibrationCells) + ")");
    // The printed fields come from the raw header. Only grid_cells_read comes from the decoded
    // data.
    const auto& b = raw;
    nlohmann::ordered_json j;
    j["tile_columns"] = b.tileColumns;
    j["tile_rows"] = b.tileRows;
    j["tile_width"] = b.tileWidth;
    j["tile_height"] = b.tileHeight;
    j["output_start_x"] = b.outputStartX;
    j["output_end_x"] = b.outputEndX;
    j["output_start_y"] = b.outputStartY;
    j["output_end_y"] = b.outputEndY;
    j["desktop_left"] = b.desktopLeft;
    j["desktop_top"] = b.desktopTop;
    j["work_width"] = b.workWidthMm;
    j["work_height"] = b.workHeightMm;
    j["offset_x_mm"] = b.offsetXMm;
    j["offset_y_mm"] = b.offsetYMm;
    j["offset_x_px"] = b.offsetXPx;
    j["offset_y_px"] = b.offsetYPx;
    j["background_color"] = b.backgroundColor;
    j["grid_present"] = b.gridPresent;
    j["grid_columns"] = b.gridColumns;
    j["grid_rows"] = b.gridRows;
    j["grid_cells_read"] = data->grid.size();
    std::cout << j.dump(2) << "\n";
    return 0;
}

RegisterVerb reg("paradat", "paradat FILE", paradat);

}  // namespace
}  // namespace plaquet::tool
