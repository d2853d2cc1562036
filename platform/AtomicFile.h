// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace plaquet {

/// Writes `bytes` to a temporary file in the target's folder, flushes it to
/// disk and renames it over `path`. Returns an empty string on success, else
/// a reason a person can read; on failure the old file is untouched.
std::string writeFileAtomically(const std::string& path, std::string_view bytes);

/// Reads a whole file, at most `maxBytes`. Returns false when it cannot be
/// opened or is larger than `maxBytes`.
bool readWholeFile(const std::string& path, std::string& out, size_t maxBytes);

}  // namespace plaquet
