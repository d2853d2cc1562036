// Reads AI drawings into AI path records: PDF-based files (version 9 on)
// through their page content, PostScript-based files (versions 3 to 8, and
// Illustrator EPS) through their AI body. Coordinates in drawing millimetres.
#pragma once

#include "libs/aireader/AiPath.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace plaquet::ai {

struct AiReadResult {
    AiPathList paths;
    /// Why the file could not be read; empty on success.
    std::string error;
    /// What was read but not turned into paths (text, images, ...).
    std::map<std::string, int> skipped;
    bool ok() const { return error.empty(); }
};

/// Files larger than this are refused before reading.
constexpr std::uintmax_t kMaxAiFileBytes = 512u << 20;

AiReadResult generateShapes(const std::filesystem::path& path);
AiReadResult readAiData(std::string_view bytes, const std::string& description = "AI data");

}  // namespace plaquet::ai
