// Reads PLT (HPGL) plot files into one piece: one layer per pen (ordinal =
// pen number, colour from the file's PC commands or the default pen table),
// one contour per pen-down run, circle, rectangle, wedge or polygon edge.
// Coordinates are drawing millimetres with y up, as plotted.
#pragma once

#include "libs/vecreader/HpglDrawing.h"
#include "model/OutlineRecords.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet::vec {

struct VecReadResult {
    /// One piece with an empty name, or empty on failure.
    PieceRing pieces;
    /// Why the file could not be read; empty on success.
    std::string error;
    /// Commands read but not drawn, by mnemonic.
    std::map<std::string, int> skipped;
    /// What the operator should know of a plot that was read (instructions
    /// left out because their data was damaged).
    std::vector<std::string> notes;
    bool ok() const { return error.empty(); }
};

/// Files larger than this are refused before reading.
constexpr std::uintmax_t kMaxPlotFileBytes = 512u << 20;

/// `flags` is reserved (pass 0). `unitsPerInch` is the `plt_unit` setting;
/// values that are not positive fall back to 1016.
VecReadResult readVectorFile(const std::filesystem::path& path, int flags, double unitsPerInch);
VecReadResult readVectorData(std::string_view bytes, double unitsPerInch);

/// The piece of an interpreted drawing; labels become the first layer's text
/// block, joined with "#". Consumes the strokes.
PieceRing hpglToPieceRing(HpglDrawing&& drawing);

}  // namespace plaquet::vec
