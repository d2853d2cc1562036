// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace plaquet {

/// Writes `bytes` to a temporary file in the target's folder, flushes it to
/// disk and renames it over `path`. Returns an empty string on success, else
/// a reason a person can read; on failure the old file is untouched.
std::string writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace plaquet
