// Project file names: the extension fix-up of the save dialog, which files
// are scrambled, and the dialog filters.
#pragma once

#include <string>

namespace plaquet {

/// The `prj_type`/`type` value that offers unscrambled ".zrprj" files.
constexpr int kProjectTypeWithZrprj = 1;

/// The path as saved: ".PLQ" is appended when neither ".PLQ" nor ".ZRPRJ"
/// appears (in any case); otherwise ".plq" is written ".PLQ" when ".PLQ"
/// appears after the first character, else ".zrprj" is written ".ZRPRJ".
std::string fixUpProjectExtension(const std::string& path);
/// Whether the payload of this file is scrambled: always, unless the project
/// type is 1 and the extension (after the last '.') is not PLQ.
bool isScrambledProjectPath(const std::string& path, int projectType);

/// File dialog filters ("text|pattern|...|") for saving and opening.
std::string projectSaveFilter(int projectType);
std::string projectOpenFilter(int projectType);

} // namespace plaquet
