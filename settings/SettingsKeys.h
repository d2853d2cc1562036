// Writing a chosen group of settings keys back to layout_cfg.ini: dialogs
// store exactly the keys they show, all of them in one atomic file write.
#pragma once

#include "Settings.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace plaquet {

/// Writes the current values of `keys` (names as in the file; each key's
/// section, type and format come from the key table) in one atomic write.
/// Returns false, writing nothing, when a key is unknown or the file cannot
/// be written.
bool saveSettingsKeys(const Settings& settings, const std::string& path,
                      std::initializer_list<std::string_view> keys);

/// The key's value as it is written to the file ("%d", "0"/"1", "%f" or the
/// text); empty for an unknown key.
std::string settingsKeyText(const Settings& settings, std::string_view key);

/// Decimal conversion of an edit box: the leading number, 0 for text that is
/// no number, and 0 for values that are not finite (nan, inf), so that no
/// such value ever reaches the settings file.
double decimalValue(std::string_view text);

} // namespace plaquet
