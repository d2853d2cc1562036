// Whole-file reads for the drawing readers, with a size limit and a reason a
// person can act on when the file cannot be read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace plaquet {

/// Reads all of `path` into `out`. Returns "" on success, else the reason:
/// "cannot open PATH: why", "PATH is N MB, larger than the KIND limit of M MB"
/// or "cannot read PATH".
std::string readFileBytes(const std::filesystem::path& path, std::string& out,
                          uint64_t maxBytes = std::numeric_limits<uint64_t>::max(),
                          std::string_view kind = {});

} // namespace plaquet
