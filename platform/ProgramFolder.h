// The program folder (where the executable and its settings files live) and
// the base folder above it (which holds "Language").
#pragma once

#include <string>

namespace plaquet {

/// Folder of the running executable, with a trailing '/'.
std::string programFolder();
/// Parent of the program folder, with a trailing '/'.
std::string baseFolder();
/// Base name of the running executable ("MorvanePlaquet").
std::string executableName();

/// Where the program keeps what it writes (settings, para.dat): the program
/// folder when this user may write there, else `$XDG_CONFIG_HOME/MorvanePlaquet/`
/// (`$HOME/.config/MorvanePlaquet/` when XDG_CONFIG_HOME is unset or not
/// absolute), as for an installed program. Trailing '/'; the folder itself
/// is not created here.
std::string userConfigFolder(const std::string& programFolder);
/// The rule of userConfigFolder, with the environment given.
std::string chooseConfigFolder(const std::string& programFolder, bool programFolderWritable,
                               const char* xdgConfigHome, const char* home);

/// The user's private runtime folder: $XDG_RUNTIME_DIR when it is set and is
/// a folder owned by this user, else /tmp/plaquet-<uid> (created with mode
/// 0700 and refused when another user owns it). Empty when neither is usable.
std::string userRuntimeFolder();

}  // namespace plaquet
