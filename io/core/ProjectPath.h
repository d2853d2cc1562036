// Project file names: the extension fix-up of the save dialog, which files
// are scrambled, and the dialog filters.
#pragma once

#include <string>

namespace plaquet {

/// The `prj_type`/`type` value that offers unscrambled ".zrprj" files.
constexpr int kProjectTypeWithZrprj = 1;

/// The path as saved: a file name that already ends in ".plq" or ".zrprj"
/// (in any letter case) is kept as typed, since on Linux another spelling
/// would be another file; any other name gets ".PLQ" appended.
std::string fixUpProjectExtension(const std::string& path);
/// Whether the payload of this file is scrambled: always, unless the project
/// type is 1 and the extension (after the last '.') is not PLQ.
bool isScrambledProjectPath(const std::string& path, int projectType);

/// File dialog filters ("text|pattern|...|") for saving and opening; both
/// letter cases of each extension are listed, as file names are
/// case-sensitive here.
std::string projectSaveFilter(int projectType);
std::string projectOpenFilter(int projectType);

} // namespace plaquet
